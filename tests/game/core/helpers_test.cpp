/*
 * Runs the game's static helpers against a small live world in which the tests build the cameras,
 * colliders and movers they need; only the random-vector test does without one. The fixture owns
 * that world, and its two makers place an object before adding its component. Frames pass only
 * when a test steps or advances the world, so the effects of a destruction are read after a step.
 * The follow tests also count the scheduler's routines, which tells a follow that has ended from
 * one that merely stands still.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/camera/camera.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/frame/helpers.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using game::Helpers;

namespace {

// A plain component so an object can host routines.
struct Host : Component {};

class HelpersTest : public ::testing::Test {
 protected:
  GameObject& MakeCamera(const char* name, Vec3 position, Vec3 euler) {
    GameObject& go = tw->CreateObject(name);
    go.tag = Camera::kMainTag;
    go.transform().SetPosition(position);
    go.transform().SetEulerAngles(euler);
    go.AddComponent<Camera>();
    return go;
  }
  GameObject& MakeMover(const char* name, Vec3 position) {
    GameObject& go = tw->CreateObject(name);
    go.transform().SetPosition(position);
    go.AddComponent<Host>();
    return go;
  }
  testing_support::TestWorld tw;
};

// The first lookup fills a cache, and the second must not hand back the destroyed camera. The step
// in between lets the destruction finish.
TEST_F(HelpersTest, MainCameraIsLookedUpAgainOnceTheCachedOneIsGone) {
  GameObject& first = MakeCamera("First", {0, 0, 0}, {0, 0, 0});
  Camera* a = Helpers::mainCamera();
  ASSERT_EQ(a, first.GetComponent<Camera>());
  tw->Destroy(first);
  tw.Step();
  GameObject& second = MakeCamera("Second", {0, 5, 0}, {0, 0, 0});
  EXPECT_EQ(Helpers::mainCamera(), second.GetComponent<Camera>());
}

TEST_F(HelpersTest, WorldToScreenPositionDropsDepth) {
  MakeCamera("Cam", {0, 0, 0}, {0, 0, 0});
  // A point straight ahead lands in the middle of a 1280 by 720 screen, whatever its distance.
  const Vec2 centre = Helpers::WorldToScreenPosition({0, 0, 10});
  EXPECT_NEAR(centre.x, 640, 0.01);
  EXPECT_NEAR(centre.y, 360, 0.01);
  // Above the centre is higher on screen: y grows downwards.
  EXPECT_LT(Helpers::WorldToScreenPosition({0, 1, 10}).y, centre.y);
}

// A camera looking down at the floor from the side: the stick still walks on the ground, at
// full speed, along what the screen shows as up and right.
TEST_F(HelpersTest, JoystickGroundDirectionLaysTheStickFlatUnderATiltedCamera) {
  Joystick& stick = tw->CreateObject("Stick").AddComponent<Joystick>();
  stick.SetScriptedInput(Vec2(0, 1));
  EXPECT_EQ(Helpers::JoystickGroundDirection(&stick), Vec3(0.0f));  // no camera yet
  // Pitched 50 degrees down and turned to look along +x: the screen's up is +x on the floor, its
  // right is -z.
  MakeCamera("Cam", {0, 10, 0}, {50, 90, 0});
  // A yaw of 90 turns +z into +x and +x into -z. The pitch must leave no trace: merely dropping y
  // would shorten forward to cos 50, about 0.64. The stick (-0.6, 0.8) has length 1 and gives
  // (0.8, 0, 0.6), again of length 1.
  const Vec3 forward(1, 0, 0), right(0, 0, -1);
  struct Case {
    Vec2 deflection;
    Vec3 expected;
  };
  for (const Case& c : {Case{{0, 1}, forward}, Case{{1, 0}, right},
                        Case{{-0.6f, 0.8f}, 0.8f * forward - 0.6f * right}, Case{{0, 0}, Vec3(0.0f)}}) {
    stick.SetScriptedInput(c.deflection);
    const Vec3 d = Helpers::JoystickGroundDirection(&stick);
    EXPECT_NEAR(d.y, 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(d - c.expected), 0.0f, 1e-5f) << c.deflection.x << ", " << c.deflection.y;
  }
  // A camera exists by now, so the zero here comes from the null stick alone.
  EXPECT_EQ(Helpers::JoystickGroundDirection(nullptr), Vec3(0.0f));
}

TEST(HelpersRandom, RandomVectorStaysInTheClosedRangeAndFillsIt) {
  // A fixed seed repeats the same draws, so the coverage checks below cannot pass on one run and
  // fail on the next.
  Helpers::SeedRandom(7);
  for (float range : {0.0f, 1.0f, 180.0f}) {
    // The limits start inverted, so the first draw replaces both.
    Vec3 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 2000; ++i) {
      const Vec3 v = Helpers::RandomVector(range);
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    // For 180 the lowest draw must lie in [-180, -162] and the highest in [162, 180]. Each band is
    // a twentieth of the whole span, so 2000 even draws practically never miss one. For 0 the only
    // value that passes is 0.
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(lo[axis], -range) << range;
      EXPECT_LE(hi[axis], range) << range;
      // Both signs come out on every axis, near both ends (not a [0, range) draw).
      EXPECT_LE(lo[axis], -0.9f * range) << range;
      EXPECT_GE(hi[axis], 0.9f * range) << range;
    }
  }
  EXPECT_EQ(Helpers::RandomVector(0), Vec3(0));
}

TEST_F(HelpersTest, FollowStopsAtOnceWhenAlreadyWithinReach) {
  tw.Step();
  GameObject& follower = MakeMover("Follower", {0, 0, 0});
  // One frame at speed 10 covers 0.125, less than this gap of 0.4, so a follower still at 0 shows
  // that the reach is tested before any move.
  GameObject& target = MakeMover("Target", {0.4f, 0, 0});
  const size_t before = tw->scheduler().routineCount();
  Helpers::FollowTarget(follower.transform(), target.transform(), 10, true);
  EXPECT_EQ(tw->scheduler().routineCount(), before);  // ended on its first step
  // A routine still alive would now pull the follower along during the ten frames.
  target.transform().SetPosition({5, 0, 0});
  tw.Step(10);
  EXPECT_EQ(follower.transform().position(), Vec3(0));
}

TEST_F(HelpersTest, FollowMovesBySpeedPerFrameThenSitsOnTheMovingTarget) {
  tw.Step();  // a frame behind us, so deltaTime is the fixed step
  GameObject& follower = MakeMover("Follower", {0, 0, 0});
  GameObject& target = MakeMover("Target", {2, 0, 0});
  follower.transform().SetEulerAngles({0, 30, 0});
  const Quat turned = follower.transform().rotation();
  // At 80 steps a second this is 0.05, so the gap of 2 closes in 40 frames, well within the second
  // advanced below.
  const float step = 4.0f * tw->fixedStep;
  Helpers::FollowTarget(follower.transform(), target.transform(), 4, false);
  EXPECT_NEAR(follower.transform().position().x, step, 1e-5);  // the first step runs in the call
  tw.Step();
  EXPECT_NEAR(follower.transform().position().x, 2 * step, 1e-5);
  tw.Advance(1.0);
  EXPECT_EQ(follower.transform().position(), target.transform().position());
  // The target goes about 0.014 per frame against the follower's 0.05, so every step can land
  // exactly on it. It is moved before the step, so the routine sees the new place in the same
  // frame.
  for (int i = 0; i < 20; ++i) {
    target.transform().Translate({0.01f, 0, 0.01f});
    tw.Step();
    EXPECT_EQ(follower.transform().position(), target.transform().position()) << i;
  }
  EXPECT_EQ(follower.transform().rotation(), turned);
}

TEST_F(HelpersTest, FollowStopsOnTheStepAfterTheTargetIsDestroyed) {
  tw.Step();
  GameObject& follower = MakeMover("Follower", {0, 0, 0});
  GameObject& target = MakeMover("Target", {10, 0, 0});
  const size_t before = tw->scheduler().routineCount();
  Helpers::FollowTarget(follower.transform(), target.transform(), 1, false);
  EXPECT_EQ(tw->scheduler().routineCount(), before + 1);
  tw->Destroy(target);
  tw.Step();
  // Read after one step, because the follower may still move in the frame that removes its target.
  const Vec3 stoppedAt = follower.transform().position();
  tw.Step(5);
  EXPECT_EQ(follower.transform().position(), stoppedAt);
  EXPECT_EQ(tw->scheduler().routineCount(), before);
}

TEST_F(HelpersTest, FollowEndsWithTheFollowerAndNeedsAComponentToHostIt) {
  tw.Step();
  GameObject& bare = tw->CreateObject("Bare");
  GameObject& target = MakeMover("Target", {3, 0, 0});
  const size_t before = tw->scheduler().routineCount();
  Helpers::FollowTarget(bare.transform(), target.transform(), 1, false);
  EXPECT_EQ(tw->scheduler().routineCount(), before);  // nothing to host it: nothing runs
  GameObject& follower = MakeMover("Follower", {0, 0, 0});
  Helpers::FollowTarget(follower.transform(), target.transform(), 1, false);
  // The routine is hosted by the follower's component and must go with it, although the target
  // lives on.
  tw->Destroy(follower);
  tw.Step(2);
  EXPECT_EQ(tw->scheduler().routineCount(), before);
}

TEST_F(HelpersTest, DeleteChildrenRemovesOnlyTheChildren) {
  GameObject& parent = tw->CreateObject("Parent");
  for (const char* n : {"A", "B", "C"}) tw->CreateObject(n, &parent.transform());
  // The grandchild shows that whole subtrees go: five objects are made and one is left.
  tw->CreateObject("Grandchild", &parent.transform().GetChild(0));
  Helpers::DeleteChildren(parent.transform());
  tw.Step();
  EXPECT_EQ(parent.transform().childCount(), 0);
  EXPECT_EQ(tw->Find("Parent"), &parent);
  EXPECT_EQ(tw->objectCount(), 1u);
}

TEST_F(HelpersTest, MousePositionOnSurfaceHitsTheLayerOrGivesZero) {
  // The pointer is pressed at the screen centre, so the ray drops straight down and the hit keeps
  // the camera's x and z. Standing away from the origin keeps a real hit distinct from the zero
  // that means a miss.
  MakeCamera("Cam", {2, 10, 3}, {90, 0, 0});  // looking straight down
  GameObject& floor = tw->CreateObject("Floor");
  floor.layer = 3;
  floor.AddComponent<BoxCollider>().size = {20, 1, 20};
  floor.transform().SetPosition({0, 0.5f, 0});  // top face at y = 1
  tw->Service<Input>().PressPointer({640, 360});
  tw.Step(2);
  // The argument is a bit mask, so layer 3 is passed as 8.
  const Vec3 hit = Helpers::GetMousePositionOnSurface(1u << 3);
  EXPECT_NEAR(hit.x, 2, 1e-3);
  EXPECT_NEAR(hit.y, 1, 1e-3);
  EXPECT_NEAR(hit.z, 3, 1e-3);
  EXPECT_EQ(Helpers::GetMousePositionOnSurface(1u << 4), Vec3(0));  // another layer
  // The top face is now at y = -199.5, which is 209.5 below the camera.
  floor.transform().SetPosition({0, -200, 0});                      // beyond the 100 units of the ray
  tw.Step(2);
  EXPECT_EQ(Helpers::GetMousePositionOnSurface(1u << 3), Vec3(0));
}

}  // namespace

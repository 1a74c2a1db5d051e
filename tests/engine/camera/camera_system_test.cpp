/*
 * Runs small worlds frame by frame and checks which shot the camera system makes live and where
 * that puts the main camera. Shots are objects with a VirtualCamera; stepping the world picks one
 * by priority and recency, then cuts or blends the main camera's position, rotation and field of
 * view towards it. Results are therefore read after a Step, and blend tests count steps at 80 to
 * the second. Volumes need no step: the active one is asked for straight after each change. The
 * last test covers the registered fields, cloning and access by path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/camera.hpp"
#include "engine/camera/camera_registration.hpp"
#include "engine/camera/camera_system.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"

using namespace engine;

namespace {

// A tolerance of 0 demands exact equality, used where a value must be left untouched or copied.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

bool IsFinite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A world with a main camera; shots are added with a position that tells them apart.
class CameraRig : public ::testing::Test {
 protected:
  CameraRig() {
    GameObject& go = world.CreateObject("Main Camera");
    // Every world here tags its camera this way, and this tagged camera is the one the tests
    // expect the system to move.
    go.tag = Camera::kMainTag;
    main = &go.AddComponent<Camera>();
  }

  // The order of calls matters: among equal priorities the shot activated last wins. Priority and
  // lens are set after the component is added, which is early enough because the choice is made
  // during Step.
  VirtualCamera& AddShot(const std::string& name, int priority, Vec3 position, Vec3 euler = Vec3(0),
                         float fov = 60) {
    GameObject& go = world.CreateObject(name);
    go.transform().SetPosition(position);
    go.transform().SetEulerAngles(euler);
    VirtualCamera& v = go.AddComponent<VirtualCamera>();
    v.priority = priority;
    v.fieldOfView = fov;
    return v;
  }

  CameraSystem& cameras() { return world.Service<CameraSystem>(); }
  Vec3 MainPosition() const { return main->transform().position(); }

  World world;
  Camera* main = nullptr;
};

// The defaults let a case list only what differs: {10} is a plain active shot, {30, false} sits on
// an inactive object and {30, true, false} has its component disabled.
struct ShotSetup {
  int priority;
  bool objectActive = true;
  bool enabled = true;
};
struct LiveCase {
  const char* name;
  std::vector<ShotSetup> shots;  // added in this order
  int live;                      // index of the live shot, -1 for none
};

}  // namespace

TEST_F(CameraRig, LiveShotIsTheActiveOneOfHighestPriorityAndTheLatestAmongEquals) {
  const std::vector<LiveCase> cases = {
      {"single", {{10}}, 0},
      {"higher added later", {{10}, {20}}, 1},
      {"higher added first", {{20}, {10}}, 0},
      {"inactive object is ignored", {{10}, {30, false}}, 0},
      {"disabled component is ignored", {{10}, {30, true, false}}, 0},
      {"equal priorities: activated last", {{10}, {10}}, 1},
      {"negative priorities still count", {{-5}, {-2}}, 1},
      {"nothing active", {{10, false}, {20, true, false}}, -1},
  };
  for (const LiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a world of its own, since shots left from the previous one would compete.
    World w;
    GameObject& cam = w.CreateObject("Main Camera");
    cam.tag = Camera::kMainTag;
    Camera& mainCamera = cam.AddComponent<Camera>();
    std::vector<VirtualCamera*> shots;
    for (size_t i = 0; i < c.shots.size(); ++i) {
      GameObject& go = w.CreateObject("Shot" + std::to_string(i));
      // Shots stand at x = 10, 20, 30, never at the origin, so the main camera's position tells
      // which one it took and the origin means none.
      go.transform().SetPosition({static_cast<float>(i + 1) * 10.0f, 0, 0});
      VirtualCamera& v = go.AddComponent<VirtualCamera>();
      v.priority = c.shots[i].priority;
      // The switches are set after the component has been added, so a shot that is to be off is
      // first on for a moment; it must still not be live after the step.
      v.SetEnabled(c.shots[i].enabled);
      go.SetActive(c.shots[i].objectActive);
      shots.push_back(&v);
    }
    w.Step();
    CameraSystem& system = w.Service<CameraSystem>();
    if (c.live < 0) {
      EXPECT_EQ(system.liveCamera(), nullptr);
      ExpectNear(mainCamera.transform().position(), Vec3(0), 0);  // left where it was
    } else {
      EXPECT_EQ(system.liveCamera(), shots[c.live]);
      // The first shot is a cut: the main camera is there at once.
      EXPECT_FALSE(system.isBlending());
      ExpectNear(mainCamera.transform().position(), shots[c.live]->transform().position(), 1e-5f);
    }
  }
}

// Shots A and B stay at equal priority until the end, so every change of the live shot before that
// comes from recency alone.
TEST_F(CameraRig, ReactivatingOrReenablingAShotMakesItTheLatestAmongEquals) {
  VirtualCamera& a = AddShot("A", 10, {0, 0, 0});
  VirtualCamera& b = AddShot("B", 10, {10, 0, 0});
  world.Step();
  EXPECT_EQ(cameras().liveCamera(), &b);
  // Off and on again within one frame, with no Step between, must still count as a new activation.
  a.gameObject().SetActive(false);
  a.gameObject().SetActive(true);
  world.Step();
  EXPECT_EQ(cameras().liveCamera(), &a);
  b.SetEnabled(false);
  b.SetEnabled(true);
  world.Step();
  EXPECT_EQ(cameras().liveCamera(), &b);
  // Raising a priority takes over on the next camera phase without any activation.
  a.priority = 11;
  world.Step();
  EXPECT_EQ(cameras().liveCamera(), &a);
}

TEST_F(CameraRig, DeactivatingTheLiveShotHandsOverToTheNextWithAOneSecondEasedBlend) {
  VirtualCamera& a = AddShot("A", 20, {0, 0, 0}, {0, 0, 0}, 40);
  VirtualCamera& b = AddShot("B", 10, {10, 0, 0}, {0, 90, 0}, 80);
  world.Step();
  ASSERT_EQ(cameras().liveCamera(), &a);
  ExpectNear(MainPosition(), {0, 0, 0}, 1e-5f);

  a.gameObject().SetActive(false);
  world.Step(20);  // 0.25 s: eased, so well short of a quarter of the way
  EXPECT_EQ(cameras().liveCamera(), &b);
  EXPECT_TRUE(cameras().isBlending());
  // The easing is 3t² - 2t³: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625 of the 10 units
  // between the shots. A linear blend would be at 2.5 by now.
  EXPECT_NEAR(MainPosition().x, 10.0f * 0.15625f, 1e-3f);

  world.Step(20);  // 0.5 s: halfway in position, rotation and lens
  ExpectNear(MainPosition(), {5, 0, 0}, 1e-3f);
  const Quat rotA = a.transform().rotation();
  const Quat rotB = b.transform().rotation();
  // The shots are 90 degrees of yaw apart, so halfway lies 45 from both; the lens is midway
  // between 40 and 80.
  EXPECT_NEAR(Angle(main->transform().rotation(), rotA), 45.0f, 0.05f);
  EXPECT_NEAR(Angle(main->transform().rotation(), rotB), 45.0f, 0.05f);
  EXPECT_NEAR(main->fieldOfView, 60.0f, 1e-3f);

  // This makes 79 of the 80 steps. Easing leaves the camera only about 0.005 units short of B, so
  // the distance is tested against a very small bound.
  world.Step(39);
  EXPECT_TRUE(cameras().isBlending());
  EXPECT_GT(glm::length(MainPosition() - b.transform().position()), 1e-6f);
  world.Step();  // 1 s after the change
  EXPECT_FALSE(cameras().isBlending());
  ExpectNear(MainPosition(), {10, 0, 0}, 1e-5f);
  EXPECT_LT(Angle(main->transform().rotation(), rotB), 0.01f);
  // Once the blend is over the lens must equal the shot's exactly, with no remainder of the
  // easing.
  EXPECT_FLOAT_EQ(main->fieldOfView, 80.0f);
}

TEST_F(CameraRig, BlendCutShortStartsFromWhereTheViewIsInsteadOfJumping) {
  VirtualCamera& a = AddShot("A", 20, {0, 0, 0});
  AddShot("B", 10, {10, 0, 0});
  world.Step();
  a.gameObject().SetActive(false);
  world.Step(40);
  const Vec3 halfway = MainPosition();
  ASSERT_NEAR(halfway.x, 5.0f, 1e-3f);
  a.gameObject().SetActive(true);  // back to A mid-blend
  world.Step();
  EXPECT_EQ(cameras().liveCamera(), &a);
  // One step into the new blend the camera has moved about 0.002 units from x = 5. Starting over
  // from B's position would put it near x = 10.
  EXPECT_LT(glm::length(MainPosition() - halfway), 0.01f);
  // With the step above this is 80, so a blend cut short takes a full second again instead of only
  // the time left.
  world.Step(79);
  ExpectNear(MainPosition(), {0, 0, 0}, 1e-5f);
}

TEST_F(CameraRig, ZeroBlendTimeCuts) {
  // The first shot cuts whatever this is set to, so it is the later change from A to B that tests
  // it.
  cameras().blendSeconds = 0;
  VirtualCamera& a = AddShot("A", 20, {0, 0, 0});
  AddShot("B", 10, {10, 0, 0});
  world.Step();
  a.gameObject().SetActive(false);
  world.Step();
  EXPECT_FALSE(cameras().isBlending());
  ExpectNear(MainPosition(), {10, 0, 0}, 1e-6f);
}

TEST_F(CameraRig, FollowShotTracksItsTargetPlusOffsetEveryFrame) {
  GameObject& player = world.CreateObject("Player");
  GameObject& look = world.CreateObject("Look");
  look.transform().SetPosition({0, 0, 20});
  // The shot's own position is far from the player, so the expected result can only come from the
  // target plus the offset.
  VirtualCamera& v = AddShot("Follow", 10, {100, 100, 100});
  v.follow = &player;
  v.followOffset = {0, 5, -8};
  world.Step();
  // The player is at the origin, so the camera stands exactly at the offset.
  ExpectNear(MainPosition(), {0, 5, -8}, 1e-5f);
  // No look-at target: the shot's own rotation.
  EXPECT_LT(Angle(main->transform().rotation(), v.transform().rotation()), 0.01f);

  v.lookAt = &look;
  player.transform().SetPosition({3, 0, 4});
  world.Step();
  // (3, 0, 4) + (0, 5, -8) = (3, 5, -4), reached in a single step: following has no lag.
  ExpectNear(MainPosition(), {3, 5, -4}, 1e-5f);
  // The aim is taken from the camera's new position, after the offset is applied, and not from the
  // player's.
  ExpectNear(main->transform().forward(), glm::normalize(Vec3(0, 0, 20) - Vec3(3, 5, -4)), 1e-4f);
  // Nothing blends while the live shot stays the same.
  EXPECT_FALSE(cameras().isBlending());
}

// Looking straight down, the view direction is parallel to the world's up axis, so up cannot
// settle the roll and a plain look-at would normalise a zero vector into NaN. The own rotations
// tried include pitches of 90 and 270, where the shot itself already faces along that axis.
TEST_F(CameraRig, LookingStraightDownAtTheTargetStaysWellDefined) {
  // Whatever the shot's own rotation, a target right below gives a straight-down view.
  const std::vector<Vec3> ownEulers = {{0, 0, 0}, {90, 0, 0}, {270, 0, 0}, {0, 135, 0}, {30, 60, 10}};
  for (Vec3 euler : ownEulers) {
    SCOPED_TRACE(::testing::Message() << "own euler " << euler.x << "," << euler.y << "," << euler.z);
    World w;
    GameObject& cam = w.CreateObject("Main Camera");
    cam.tag = Camera::kMainTag;
    Camera& mainCamera = cam.AddComponent<Camera>();
    GameObject& target = w.CreateObject("Spot");
    target.transform().SetPosition({3, 0, 4});
    GameObject& shot = w.CreateObject("Shot");
    shot.transform().SetEulerAngles(euler);
    VirtualCamera& v = shot.AddComponent<VirtualCamera>();
    v.follow = &target;
    v.lookAt = &target;
    // Following and looking at the same object from 10 units above puts the target directly below
    // the camera.
    v.followOffset = {0, 10, 0};
    w.Step();
    const Quat r = mainCamera.transform().rotation();
    ASSERT_TRUE(IsFinite(r));
    ExpectNear(mainCamera.transform().position(), {3, 10, 4}, 1e-5f);
    ExpectNear(mainCamera.transform().forward(), {0, -1, 0}, 1e-4f);
    // Projecting the target checks the whole view and not just its direction: the object looked at
    // must land in the middle of the screen, at 640, 360, with its distance of 10 as depth.
    const Vec3 s = mainCamera.WorldToScreenPoint(target.transform().position());
    ExpectNear(s, {640, 360, 10}, 1e-2f);
  }
}

TEST_F(CameraRig, DestroyedLiveShotBlendsToTheNext) {
  VirtualCamera& a = AddShot("A", 20, {0, 0, 0});
  VirtualCamera& b = AddShot("B", 10, {10, 0, 0});
  world.Step();
  world.Destroy(a.gameObject());
  world.Step();  // A is gone at the end of this frame
  // No shot is live between the two steps: the pointer to the destroyed one is dropped, and B is
  // chosen only in the next frame.
  EXPECT_EQ(cameras().liveCamera(), nullptr);
  world.Step();
  EXPECT_EQ(cameras().liveCamera(), &b);
  // The gap does not count as a first shot, so B is blended to from where the main camera stands
  // and not cut to.
  EXPECT_TRUE(cameras().isBlending());
  // The blend began with the step before, so 79 more complete its 80.
  world.Step(79);
  ExpectNear(MainPosition(), {10, 0, 0}, 1e-5f);
}

TEST_F(CameraRig, ActiveVolumeIsTheOneEnabledLast) {
  EXPECT_EQ(cameras().ActiveVolume(), nullptr);
  Volume& global = world.CreateObject("Global Volume").AddComponent<Volume>();
  Volume& chair = world.CreateObject("Chair Volume").AddComponent<Volume>();
  EXPECT_EQ(cameras().ActiveVolume(), &chair);
  // Switching off the latest volume falls back to the one enabled before it, and with none left
  // the answer is null.
  chair.gameObject().SetActive(false);
  EXPECT_EQ(cameras().ActiveVolume(), &global);
  global.SetEnabled(false);
  EXPECT_EQ(cameras().ActiveVolume(), nullptr);
  global.SetEnabled(true);
  // Global was switched on again first, so the chair's volume is once more the latest.
  chair.gameObject().SetActive(true);
  EXPECT_EQ(cameras().ActiveVolume(), &chair);
}

TEST(CameraRegistration, RegistersEveryDesignerFieldAndClonesThem) {
  RegisterCameraTypes();
  RegisterCameraTypes();  // a second call leaves the same entries
  const TypeInfo* vcamInfo = Registry::Global().Find("VirtualCamera");
  ASSERT_NE(vcamInfo, nullptr);
  // The five are the fields set below: priority, follow, lookAt, followOffset and fieldOfView. A
  // new designer field changes this count and needs a line in the clone check too.
  EXPECT_EQ(vcamInfo->fields.size(), 5u);
  ASSERT_NE(Registry::Global().Find("Camera"), nullptr);
  EXPECT_EQ(Registry::Global().Find("Camera")->fields.size(), 3u);

  World world;
  GameObject& target = world.CreateObject("Target");
  GameObject& rig = world.CreateObject("Rig");
  VirtualCamera& v = rig.AddComponent<VirtualCamera>();
  v.priority = 7;
  v.follow = &target;
  v.lookAt = &target;
  v.followOffset = {1, 2, 3};
  v.fieldOfView = 45;
  Volume& volume = rig.AddComponent<Volume>();
  volume.vignette = {0.4f, 0.3f, {0.1f, 0.2f, 0.3f, 1}};

  // The whole object is cloned, so both of its components must arrive with their values, including
  // the colour nested inside the vignette.
  GameObject& copy = world.Instantiate(rig);
  auto* cv = copy.GetComponent<VirtualCamera>();
  auto* cvol = copy.GetComponent<Volume>();
  ASSERT_NE(cv, nullptr);
  ASSERT_NE(cvol, nullptr);
  EXPECT_EQ(cv->priority, 7);
  EXPECT_EQ(cv->follow.Get(), &target);  // outside the copied subtree: kept
  EXPECT_EQ(cv->lookAt.Get(), &target);
  ExpectNear(cv->followOffset, {1, 2, 3}, 0);
  EXPECT_FLOAT_EQ(cv->fieldOfView, 45);
  EXPECT_FLOAT_EQ(cvol->vignette.intensity, 0.4f);
  EXPECT_FLOAT_EQ(cvol->vignette.color.b, 0.3f);

  // The vignette's smoothness is reachable by path, as designer checks and tweens address it.
  LoadContext ctx;
  // The path steps through the nested vignette to a single member; reading it back by the same
  // path has to agree with the member itself.
  WriteField(*cvol, "vignette.smoothness", 0.5, ctx);
  EXPECT_FLOAT_EQ(cvol->vignette.smoothness, 0.5f);
  EXPECT_FLOAT_EQ(ReadField(*cvol, "vignette.smoothness").get<float>(), 0.5f);
}

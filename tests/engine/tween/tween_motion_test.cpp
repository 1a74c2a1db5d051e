// What each kind of tween does to its transform or value over time.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/tween/tween_test_world.hpp"

namespace engine::testing {
namespace {

using MotionTest = TweenWorld;

// Checks the path at half time, then one frame either side of the end. With the fixed step of 1/80
// s the 1 s move takes 80 frames, and the last one must land on the target bit for bit, not merely
// near it.
TEST_F(MotionTest, MoveEndsExactlyAtTheTargetAtItsEndTimeWithOutQuadByDefault) {
  t.SetPosition({1, 2, 3});
  const Vec3 to{5, -2, 0.3f};
  bool done = false;
  Tweens::Move(t, to, 1.0f).OnComplete([&] { done = true; });
  world.Step(FramesOf(0.5f));
  // OutQuad is three quarters of the way at half time.
  ExpectVecNear(t.position(), Vec3(1, 2, 3) + (to - Vec3(1, 2, 3)) * 0.75f, 1e-4f);
  // 40 + 39 = 79 of 80 frames, so a tween that completes one frame early fails here.
  world.Step(FramesOf(0.5f) - 1);
  EXPECT_FALSE(done);
  world.Step();
  EXPECT_TRUE(done);
  EXPECT_EQ(t.position(), to);
}

// The end is checked exactly in local space, where the tween writes, and with a tolerance in world
// space, where the parent's rotation adds rounding: (10, 0, 0) plus 2 along the turned axis is
// (12, 0, 0).
TEST_F(MotionTest, LocalMoveWorksInTheParentsSpace) {
  GameObject& parent = world.CreateObject("Parent");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});
  t.SetParent(&parent.transform(), false);
  Tweens::LocalMove(t, {0, 0, 2}, 0.25f).SetEase(Ease::Linear);
  world.Step(FramesOf(0.25f));
  EXPECT_EQ(t.localPosition(), Vec3(0, 0, 2));
  ExpectVecNear(t.position(), {12, 0, 0}, 1e-5f);  // +Z turned 90 degrees is +X
}

struct JumpCase {
  const char* name;
  // Chooses LocalJump over Jump, and also the space in which the path is measured.
  bool local;
  int jumps;
  // Peak height above the straight line between the ends, not above the start point.
  float power;
  Ease ease;
};

class JumpTest : public TweenWorld, public ::testing::WithParamInterface<JumpCase> {};

// Height above the straight line, sampled every frame: one peak of `power` per jump, landing on
// the line in between, and the exact target at the end.
TEST_P(JumpTest, ArcsOfJumpPowerAboveTheLineThenLandsOnTheTarget) {
  const JumpCase c = GetParam();
  GameObject& parent = world.CreateObject("Seat");
  // The raised parent puts local and world heights 5 apart, so a jump working in the wrong space
  // misses its target.
  parent.transform().SetPosition({0, 5, 0});
  t.SetParent(&parent.transform(), false);
  const Vec3 from{-2, 0, 1};
  const Vec3 to{4, 1, -3};
  t.SetLocalPosition(from);
  if (c.local) {
    Tweens::LocalJump(t, to, c.power, c.jumps, 1.0f).SetEase(c.ease);
  } else {
    // Overrides the local placement above: the world position becomes `from`, which leaves a local
    // y of -5 under the seat.
    t.SetPosition(from);
    Tweens::Jump(t, to, c.power, c.jumps, 1.0f).SetEase(c.ease);
  }
  auto pos = [&] { return c.local ? t.localPosition() : t.position(); };
  std::vector<float> heights;
  StepEach(FramesOf(1.0f), [&] {
    const Vec3 p = pos();
    // Progress along the line from the horizontal distance covered, then the line's height there.
    const float along =
        glm::length(Vec2(p.x - from.x, p.z - from.z)) / glm::length(Vec2(to.x - from.x, to.z - from.z));
    // The arc only changes y, so horizontal distance gives the progress whatever the ease. Halfway
    // along, the line from y 0 to y 1 is at 0.5, so a position at y 2.5 counts as a height of 2.
    heights.push_back(p.y - (from.y + (to.y - from.y) * along));
  });
  EXPECT_EQ(pos(), to);
  int peaks = 0;
  float highest = 0;
  // The first and last samples are skipped because a peak needs a neighbour on both sides.
  for (size_t i = 1; i + 1 < heights.size(); ++i) {
    highest = std::max(highest, heights[i]);
    // Strict on the left and loose on the right, so a flat top of two equal samples counts once.
    // The half-power floor keeps rounding ripples near the line from counting as peaks.
    if (heights[i] > heights[i - 1] && heights[i] >= heights[i + 1] && heights[i] > c.power / 2) ++peaks;
  }
  EXPECT_EQ(peaks, c.jumps);
  // Frames may fall on either side of the true top, hence the 2% slack: for a power of 2, anything
  // from 1.96 to 2.04 passes.
  EXPECT_NEAR(highest, c.power, c.power * 0.02f);
  EXPECT_GT(*std::min_element(heights.begin(), heights.end()), -1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Jumps, JumpTest,
                         ::testing::Values(JumpCase{"WorldOneJumpDefaultEase", false, 1, 2.0f, kDefaultEase},
                                           JumpCase{"WorldThreeJumpsLinear", false, 3, 0.5f, Ease::Linear},
                                           JumpCase{"LocalOneJumpOutQuad", true, 1, 1.5f, Ease::OutQuad},
                                           JumpCase{"LocalTwoJumpsInOutSine", true, 2, 0.8f,
                                                    Ease::InOutSine}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TurnCase {
  const char* name;
  RotateMode mode;
  bool local;
  Vec3 startEuler;
  Vec3 targetEuler;
  // Signed sum of the yaw steps, so it can exceed a full turn, unlike the end yaw, which is
  // compared modulo 360.
  float expectedYawTurned;
  float expectedEndYaw;
};

class RotateTest : public TweenWorld, public ::testing::WithParamInterface<TurnCase> {};

// The yaw change summed frame by frame tells the long way round from the short one.
TEST_P(RotateTest, TurnsThroughTheExpectedAngle) {
  const TurnCase c = GetParam();
  t.SetEulerAngles(c.startEuler);
  if (c.local)
    Tweens::LocalRotate(t, c.targetEuler, 1.0f, c.mode).SetEase(Ease::Linear);
  else
    Tweens::Rotate(t, c.targetEuler, 1.0f, c.mode).SetEase(Ease::Linear);
  float turned = 0;
  float yaw = t.eulerAngles().y;
  StepEach(FramesOf(1.0f), [&] {
    const float now = t.eulerAngles().y;
    // The shortest signed difference is the real step only while a frame turns less than 180
    // degrees. The fastest case turns 960 / 80 = 12 degrees a frame.
    turned += DeltaAngle(yaw, now);
    yaw = now;
  });
  EXPECT_NEAR(turned, c.expectedYawTurned, 0.05f);
  // Compared as an angle difference, so a yaw read as 359.999 still matches an expected 0.
  EXPECT_NEAR(DeltaAngle(t.eulerAngles().y, c.expectedEndYaw), 0, 0.01f);
}

// FastBeyond360 turns by the plain difference of the Euler values, Fast by the shortest way to the
// same orientation. 960 is two full turns plus 240, so Fast goes from 0 to 240 by turning -120.
// From 180 to -180 the first turns -360 and the second not at all.
INSTANTIATE_TEST_SUITE_P(
    Turns, RotateTest,
    ::testing::Values(
        TurnCase{"BeyondTo960", RotateMode::FastBeyond360, false, {0, 0, 0}, {0, 960, 0}, 960, 240},
        TurnCase{"FastTo960TakesTheShortWay", RotateMode::Fast, false, {0, 0, 0}, {0, 960, 0}, -120, 240},
        TurnCase{
            "LocalBeyondFullTurnBack", RotateMode::FastBeyond360, true, {0, 180, 0}, {0, -180, 0}, -360, 180},
        TurnCase{
            "LocalFastSameOrientationStaysPut", RotateMode::Fast, true, {0, 180, 0}, {0, -180, 0}, 0, 180},
        TurnCase{
            "BeyondBackToZeroFrom240", RotateMode::FastBeyond360, false, {0, 240, 0}, {0, 0, 0}, -240, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotionTest, WorldRotateReachesTheWorldOrientationUnderATurnedParent) {
  GameObject& parent = world.CreateObject("Chair");
  parent.transform().SetEulerAngles({0, 30, 0});
  t.SetParent(&parent.transform(), false);
  Tweens::Rotate(t, {0, 90, 0}, 0.5f);
  world.Step(FramesOf(0.5f));
  EXPECT_LT(Angle(t.rotation(), EulerToQuat({0, 90, 0})), 0.01f);
  // Both turns are about Y, so the world 90 less the parent's 30 leaves 60 in local space.
  EXPECT_LT(Angle(t.localRotation(), EulerToQuat({0, 60, 0})), 0.01f);
}

TEST_F(MotionTest, LookAtTurnsToFaceThePointSeenFromTheStart) {
  t.SetPosition({1, 0, 1});
  Tweens::LookAt(t, {1, 0, -5}, 0.3f);
  world.Step(FramesOf(0.3f));
  ExpectVecNear(t.forward(), {0, 0, -1}, 1e-4f);
  // Pitching over backwards would also end up facing -Z, but upside down; this rules that out.
  EXPECT_NEAR(t.up().y, 1, 1e-4f);
}

// Both tweens write to the same scale in the same frames. If either wrote the whole vector from
// its own start, it would undo the other's progress.
TEST_F(MotionTest, AxisScalesTouchOnlyTheirAxisSoTheyCanRunTogether) {
  t.SetLocalScale({2, 2, 2});
  Tweens::ScaleY(t, 0.5f, 0.2f);
  Tweens::ScaleX(t, 3.0f, 0.4f);
  world.Step(FramesOf(0.2f));
  EXPECT_EQ(t.localScale().y, 0.5f);
  EXPECT_GT(t.localScale().x, 2.0f);
  EXPECT_LT(t.localScale().x, 3.0f);
  EXPECT_EQ(t.localScale().z, 2.0f);
  world.Step(FramesOf(0.2f));
  EXPECT_EQ(t.localScale(), Vec3(3, 0.5f, 2));
}

TEST_F(MotionTest, UniformAndVectorScalesEndOnTheirValue) {
  Tweens::Scale(t, 1.2f, 0.1f);
  world.Step(FramesOf(0.1f));
  EXPECT_EQ(t.localScale(), Vec3(1.2f));
  // Starts from the 1.2 left by the first tween, and with an ease that overshoots, yet must still
  // end exactly on the value.
  Tweens::Scale(t, Vec3(1, 2, 3), 0.1f).SetEase(Ease::OutBack);
  world.Step(FramesOf(0.1f));
  EXPECT_EQ(t.localScale(), Vec3(1, 2, 3));
}

struct PunchCase {
  const char* name;
  float duration;
  int vibrato;
  float elasticity;
  // Whether the scale must dip below its start by more than a tenth of the punch, or must not dip
  // at all.
  bool swingsBelowStart;
};

class PunchTest : public TweenWorld, public ::testing::WithParamInterface<PunchCase> {};

TEST_P(PunchTest, PopsOutByThePunchAndEndsExactlyWhereItStarted) {
  const PunchCase c = GetParam();
  const Vec3 start{1.3f, 0.7f, 1.0f};
  const Vec3 punch{0.3f, 0.3f, 0.3f};
  t.SetLocalScale(start);
  bool done = false;
  Tweens::PunchScale(t, punch, c.duration, c.vibrato, c.elasticity).OnComplete([&] { done = true; });
  // Each begins on the wrong side of the final offset of 0, so real samples are sure to replace
  // both.
  float highest = -1, lowest = 1;
  // Sampled finer than a frame would allow: step with a short fixed step.
  world.fixedStep = 1.0f / 1000.0f;
  // The frame count follows the new step, 250 for 0.25 s. Rounding keeps a float product just
  // under a whole number from losing the last frame.
  StepEach(static_cast<int>(std::lround(c.duration * 1000)), [&] {
    // Offset in units of the punch: 0 is the start and 1 the full punch, so an x of 1.6 gives (1.6
    // - 1.3) / 0.3 = 1.
    const float d = (t.localScale().x - start.x) / punch.x;
    highest = std::max(highest, d);
    lowest = std::min(lowest, d);
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(t.localScale(), start);
  EXPECT_NEAR(highest, 1.0f, 0.01f);
  if (c.swingsBelowStart)
    EXPECT_LT(lowest, -0.1f);
  else
    EXPECT_GT(lowest, -1e-4f);
}

// The last two cases differ only in elasticity, which alone decides whether the scale swings back
// past its start.
INSTANTIATE_TEST_SUITE_P(Punches, PunchTest,
                         ::testing::Values(PunchCase{"PickupPop", 0.25f, 1, 1.0f, false},
                                           PunchCase{"ShortVibrato10", 0.15f, 10, 1.0f, false},
                                           PunchCase{"LongLivelySwingsBack", 1.0f, 10, 1.0f, true},
                                           PunchCase{"LongStiffNeverBelowStart", 1.0f, 10, 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotionTest, MoveTowardsTargetEndsOnTheMovingTarget) {
  GameObject& target = world.CreateObject("Hand");
  auto& mover = target.AddComponent<OnUpdateHook>();
  // Runs in the frame tick, before the tween phase, so the target has already moved when the tween
  // reads it. A tween using a position from an earlier frame would miss the exact comparisons
  // below.
  mover.fn = [&] { target.transform().Translate({0.05f, 0, 0.02f}); };
  bool done = false;
  Tweens::MoveTowardsTarget(t, target.transform(), 0.5f).OnComplete([&] {
    done = true;
    EXPECT_EQ(t.position(), target.transform().position());
  });
  world.Step(FramesOf(0.5f));
  // Also proves that the check inside the callback ran at all.
  EXPECT_TRUE(done);
  EXPECT_EQ(t.position(), target.transform().position());
  // 40 frames of 0.05 take the target to about x = 2.
  EXPECT_GT(target.transform().position().x, 1.0f);  // it did move away from the start
}

TEST_F(MotionTest, JumpTowardsTargetArcsOverTheChaseAndLandsOnTheMovingTarget) {
  GameObject& target = world.CreateObject("Hand");
  target.transform().SetPosition({2, 1, 0});
  auto& mover = target.AddComponent<OnUpdateHook>();
  mover.fn = [&] { target.transform().Translate({0.05f, 0, 0.02f}); };
  float highest = -1.0f;
  int frames = 0;
  // The late tick follows the tween phase, so each sample sees the position written in that same
  // frame.
  auto& watch = obj.AddComponent<OnLateUpdateHook>();
  // Above the straight chase by the jump power at most, at the middle of the flight.
  watch.fn = [&] {
    ++frames;
    // The target's height stays at 1, so with a linear ease the chase line is at 1 times the
    // fraction of frames done. At frame 20 of 40 it is 0.5, and a y of 1.3 gives the full 0.8.
    highest = std::max(highest, t.position().y - 1.0f * (static_cast<float>(frames) / FramesOf(0.5f)));
  };
  bool done = false;
  Tweens::JumpTowardsTarget(t, target.transform(), 0.8f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
    done = true;
    EXPECT_EQ(t.position(), target.transform().position());
  });
  world.Step(FramesOf(0.5f));
  EXPECT_TRUE(done);
  EXPECT_EQ(t.position(), target.transform().position());
  EXPECT_NEAR(highest, 0.8f, 0.02f);
}

TEST_F(MotionTest, FloatHandsEveryValueToTheSetterAndEndsExactly) {
  std::vector<float> seen;
  Tweens::Float(2.0f, -1.0f, 0.25f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  // Three frames more than the 20 needed, so a setter still called after the end would make the
  // count wrong.
  world.Step(FramesOf(0.25f) + 3);
  // Made before the first frame: that frame's delta already counts.
  ASSERT_EQ(seen.size(), static_cast<size_t>(FramesOf(0.25f)));
  // One of 20 equal steps down from 2 to -1: 2 - 3 / 20 = 1.85.
  EXPECT_NEAR(seen.front(), 2.0f - 3.0f / FramesOf(0.25f), 1e-5f);
  EXPECT_EQ(seen.back(), -1.0f);
  // Sorted when read backwards means the values never rise on the way down.
  EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
}

TEST_F(MotionTest, GetterValueTweenReadsItsStartWhenItStarts) {
  float smoothness = 0.2f;
  Tweens::To([&] { return smoothness; }, [&](float v) { smoothness = v; }, 0.5f, 1.0f)
      .SetDelay(0.5f)
      .SetEase(Ease::Linear);
  world.Step(FramesOf(0.25f));
  smoothness = 0.1f;  // changed during the delay: the tween starts from here
  world.Step(FramesOf(0.25f) + FramesOf(0.5f));
  // Half of the way from 0.1 to 0.5. Had the getter been read when the tween was made, the start
  // would be 0.2 and this would be 0.35.
  EXPECT_NEAR(smoothness, 0.3f, 1e-4f);
  world.Step(FramesOf(0.5f));
  EXPECT_EQ(smoothness, 0.5f);
}

TEST_F(MotionTest, FillStaysWithinZeroAndOneEvenWithAnOvershootingEase) {
  struct Image : Component {
    float fillAmount = 0.5f;
  };
  auto& image = obj.AddComponent<Image>();
  float highest = 0;
  Tweens::Fill(&image.fillAmount, &image, 1.0f, 0.5f).SetEase(Ease::OutBack);
  StepEach(FramesOf(0.5f), [&] { highest = std::max(highest, image.fillAmount); });
  // Exactly 1, not merely at most 1: the overshooting ease reaches the limit and is held there.
  EXPECT_EQ(highest, 1.0f);
  EXPECT_EQ(image.fillAmount, 1.0f);
  // Without the clamp the same ease overshoots.
  image.fillAmount = 0.5f;
  highest = 0;
  Tweens::To(&image.fillAmount, &image, 1.0f, 0.5f).SetEase(Ease::OutBack);
  StepEach(FramesOf(0.5f), [&] { highest = std::max(highest, image.fillAmount); });
  // Going past 1.01 takes an overshoot of only 2% of the 0.5 travelled.
  EXPECT_GT(highest, 1.01f);
}

TEST_F(MotionTest, GameTimeDrivesTweensUnlessToldToIgnoreTheTimeScale) {
  GameObject& other = world.CreateObject("Ui");
  Tweens::Move(t, {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
  Tweens::Move(other.transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetIgnoreTimeScale();
  world.time.timeScale = 0.5f;
  // 80 frames at half scale give 0.5 s of game time, half of the first move, while the second
  // counts the full second and finishes.
  world.Step(FramesOf(1.0f));
  EXPECT_NEAR(t.position().x, 0.5f, 1e-4f);
  EXPECT_EQ(other.transform().position().x, 1.0f);
  world.time.timeScale = 0;
  // Frames still pass at a scale of zero, but the game-time tween must hold its place.
  world.Step(10);
  EXPECT_NEAR(t.position().x, 0.5f, 1e-4f);
}

TEST_F(MotionTest, TweensRunOnInactiveObjects) {
  // Switched off before the tween is made, so both starting and stepping are tried on an inactive
  // object.
  obj.SetActive(false);
  bool done = false;
  Tweens::Move(t, {0, 3, 0}, 0.2f).OnComplete([&] { done = true; });
  world.Step(FramesOf(0.2f));
  EXPECT_TRUE(done);
  EXPECT_EQ(t.position(), Vec3(0, 3, 0));
}

}  // namespace
}  // namespace engine::testing

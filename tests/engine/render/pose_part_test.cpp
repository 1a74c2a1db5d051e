// Parts of a body posed on screen: a walking body's legs swing opposite each other in step with
// the clip, stand still at rest, and the transforms the game reads never move.
#include "engine/render/pose_part.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/app/frame_builder.hpp"
#include "engine/render/shape.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::PartAngles;
using engine::PartBend;
using engine::PartMotion;
using engine::Vec3;

PartMotion Leg(float phase) {
  PartMotion m;
  m.swing = {30, 0, 0};
  m.phase = phase;
  m.bends = {{"sit", {-85, 0, 0}}, {"wash", {-70, 0, 0}, 0.5f, 8.0f}};
  return m;
}

TEST(PartAngles, OppositeSidesSwingOppositeWaysAndByTheWalkingSpeed) {
  const PartMotion left = Leg(0.25f), right = Leg(0.75f);
  for (float cycle : {0.0f, 0.1f, 0.37f, 0.5f, 0.8f}) {
    const Vec3 l = PartAngles(left, "walk", 1.0f, cycle);
    const Vec3 r = PartAngles(right, "walk", 1.0f, cycle);
    EXPECT_NEAR(l.x, -r.x, 1e-4f) << cycle;
    EXPECT_NEAR(PartAngles(left, "walk", 0.5f, cycle).x, 0.5f * l.x, 1e-4f) << "half speed, half swing";
  }
  // The peak of the stride is the part's whole swing, a quarter pass after its phase.
  EXPECT_NEAR(PartAngles(left, "walk", 1.0f, 0.5f).x, 30.0f, 1e-3f);
  EXPECT_NEAR(PartAngles(left, "carry_walk", 2.0f, 0.5f).x, 30.0f, 1e-3f) << "a run swings no wider";
  // One swing a clip pass, whatever the pass's length.
  EXPECT_NEAR(PartAngles(left, "walk", 1.0f, 1.5f).x, PartAngles(left, "walk", 1.0f, 0.5f).x, 1e-3f);
}

TEST(PartAngles, RestingPosesHoldStillAndBendsHoldTheirAngles) {
  const PartMotion leg = Leg(0.25f);
  struct Case {
    const char* pose;
    float speed;
    Vec3 expected;
  };
  const Case cases[] = {{"idle", 1.0f, Vec3(0)},
                        {"walk", 0.0f, Vec3(0)},
                        {"", 1.0f, Vec3(0)},
                        {"carried", 1.0f, Vec3(0)},
                        {"sit", 1.0f, {-85, 0, 0}}};
  for (const Case& c : cases)
    for (float cycle : {0.0f, 0.3f, 0.55f}) {
      const Vec3 a = PartAngles(leg, c.pose, c.speed, cycle);
      EXPECT_NEAR(glm::distance(a, c.expected), 0.0f, 1e-4f) << c.pose << " at " << cycle;
    }
  // A working bend keeps its share of the swing at its own pace, whatever the speed: eight
  // swings a pass, so with its quarter-swing phase the first peak is a sixteenth into the pass.
  const float peak = 0.5f / 8.0f;
  EXPECT_NEAR(PartAngles(leg, "wash", 0.0f, peak).x, -70.0f + 15.0f, 1e-3f);
  EXPECT_NEAR(PartAngles(leg, "wash", 1.0f, peak).x, -70.0f + 15.0f, 1e-3f);
}

// A body in data: an animator at the feet, two legs hung from the hips, a head on no part.
constexpr const char* kBody = R"({"objects": [{"name": "Body", "components": [
  {"type": "Animator", "controller": "player"}], "children": [
  {"name": "Head", "position": [0, 2, 0], "components": [{"type": "Shape", "kind": "Sphere"}]},
  {"name": "LeftLeg", "position": [-0.2, 0.9, 0], "components": [
    {"type": "PosePart", "swing": [30, 0, 0], "phase": 0.25}], "children": [
    {"name": "Foot", "position": [0, -0.8, 0], "components": [{"type": "Shape", "kind": "Box"}]}]},
  {"name": "RightLeg", "position": [0.2, 0.9, 0], "components": [
    {"type": "PosePart", "swing": [30, 0, 0], "phase": 0.75}], "children": [
    {"name": "Foot", "position": [0, -0.8, 0], "components": [{"type": "Shape", "kind": "Box"}]}]}]}]})";

struct PosedBody : ::testing::Test {
  void SetUp() override {
    tw.LoadScene(kBody);
    body = tw->Find("Body");
    ASSERT_NE(body, nullptr);
    animator = body->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
  }
  // Where the feet are drawn, seen from the head (so the whole body's lean and bob drop out).
  struct Feet {
    Vec3 left, right;
  };
  Feet Drawn() {
    engine::BuildRenderFrame(tw.world(), {320, 240}, frame);
    EXPECT_EQ(frame.meshes.size(), 3u);
    const glm::mat4 head = glm::inverse(frame.meshes[0].model);
    auto at = [&](int i) {
      return Vec3(head * frame.meshes[static_cast<size_t>(i)].model * glm::vec4(0, 0, 0, 1));
    };
    return {at(1), at(2)};
  }
  testing_support::TestWorld tw;
  engine::GameObject* body = nullptr;
  engine::Animator* animator = nullptr;
  engine::RenderFrame frame;
};

TEST_F(PosedBody, AWalkSwingsTheLegsOppositeInStepWithTheClipAndStandingStillStopsThem) {
  tw.Step(2);
  const Feet rest = Drawn();
  EXPECT_NEAR(rest.left.z, 0.0f, 1e-4f);
  EXPECT_NEAR(rest.right.z, 0.0f, 1e-4f);

  animator->SetFloat("speed", 1.0f);
  tw.Advance(0.5);  // past the crossfade into the walk
  ASSERT_EQ(animator->state().stateName(), "Walk");
  float widest = 0.0f;
  const float pass = animator->state().state()->clip.duration;
  for (int i = 0; i < 12; ++i) {
    tw.Step(3);
    const Feet f = Drawn();
    EXPECT_NEAR(f.left.z, -f.right.z, 1e-3f) << "one foot forward as far as the other is back";
    EXPECT_NEAR(f.left.y, f.right.y, 1e-3f);
    widest = std::max(widest, std::abs(f.left.z));
    // A clip pass later the stride is where it was.
    const float before = f.left.z;
    const double t = animator->state().stateTime();
    tw.Advance(pass);
    const float drift = static_cast<float>(animator->state().stateTime() - t - pass);
    EXPECT_NEAR(Drawn().left.z, before, 0.02f + std::abs(drift) * 4.0f);
  }
  EXPECT_GT(widest, 0.3f) << "the legs hardly swing";
  // Only the picture moves: the gameplay transforms stay where the scene put them.
  EXPECT_EQ(tw->Find("Body/LeftLeg")->transform().localRotation(), engine::Quat(1, 0, 0, 0));
  EXPECT_NEAR(glm::distance(tw->Find("Body/LeftLeg/Foot")->transform().position(), Vec3(-0.2f, 0.1f, 0.0f)),
              0.0f, 1e-6f);

  animator->SetFloat("speed", 0.0f);
  tw.Advance(0.5);
  const Feet still = Drawn();
  EXPECT_NEAR(still.left.z, 0.0f, 1e-4f);
  EXPECT_NEAR(still.right.z, 0.0f, 1e-4f);
}

TEST_F(PosedBody, ADisabledPartHangsStraight) {
  tw->Find("Body/LeftLeg")->GetComponent<engine::PosePart>()->SetEnabled(false);
  animator->SetFloat("speed", 1.0f);
  tw.Advance(0.6);
  float widest = 0.0f;
  for (int i = 0; i < 8; ++i) {
    tw.Step(4);
    const Feet f = Drawn();
    EXPECT_NEAR(f.left.z, 0.0f, 1e-4f);
    widest = std::max(widest, std::abs(f.right.z));
  }
  EXPECT_GT(widest, 0.3f);
}

}  // namespace

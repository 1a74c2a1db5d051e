/*
 * Checks pose offsets as plain arithmetic, without a window or renderer. PoseFor turns a pose
 * name, a speed and a time into a lift and a lean, Mix blends two such offsets, and PoseMatrix
 * turns one into a transform. The bob and seat tests mostly compare poses with each other or with
 * loose bounds, not with exact heights.
 */
#include "engine/render/character_pose.hpp"

#include <gtest/gtest.h>

namespace {

using engine::PoseFor;
using engine::PoseOffset;

TEST(CharacterPose, StandingStillNeverBobs) {
  // Several times are tried because a bob could pass through zero at a single one.
  for (float t : {0.0f, 0.13f, 0.25f, 0.6f}) {
    const PoseOffset walk = PoseFor("walk", 0.0f, t);
    EXPECT_FLOAT_EQ(walk.lift.y, 0.0f) << t;
    EXPECT_FLOAT_EQ(walk.lean.z, 0.0f) << t;
  }
}

TEST(CharacterPose, WalkBobGrowsWithSpeedAndStaysAboveTheFloor) {
  // A quarter second is the top of a step.
  const float slow = PoseFor("walk", 0.3f, 0.25f).lift.y;
  const float fast = PoseFor("walk", 1.0f, 0.25f).lift.y;
  EXPECT_GT(slow, 0.0f);
  EXPECT_GT(fast, slow);
  // Sampling every 0.05 over two seconds catches a dip below the floor between the tops of steps.
  for (float t = 0; t < 2; t += 0.05f) EXPECT_GE(PoseFor("walk", 1.0f, t).lift.y, 0.0f) << t;
  // A speed above a full run bobs no higher than a run.
  EXPECT_FLOAT_EQ(PoseFor("walk", 3.0f, 0.25f).lift.y, fast);
}

TEST(CharacterPose, SeatedPosesSitLowerAndUnknownPosesStand) {
  for (const char* pose : {"sit", "recline", "sit_hands"})
    EXPECT_LT(PoseFor(pose, 0, 0).lift.y, -0.2f) << pose;
  // A positive lean.x tips the head forward, so the smaller value means reclining leans further
  // back than sitting.
  EXPECT_LT(PoseFor("recline", 0, 0).lean.x, PoseFor("sit", 0, 0).lean.x);
  EXPECT_EQ(PoseFor("no such pose", 1, 0.5f), PoseOffset{});
  EXPECT_EQ(PoseFor("", 1, 0.5f), PoseOffset{});
}

TEST(CharacterPose, CrossfadeMovesFromOnePoseToTheNext) {
  const PoseOffset sit = PoseFor("sit", 0, 0);
  const PoseOffset carried = PoseFor("carried", 0, 0);
  // The ends must match exactly, so a finished fade leaves no trace of the other pose.
  EXPECT_EQ(engine::Mix(carried, sit, 0.0f), carried);
  EXPECT_EQ(engine::Mix(carried, sit, 1.0f), sit);
  const PoseOffset half = engine::Mix(carried, sit, 0.5f);
  EXPECT_FLOAT_EQ(half.lift.y, 0.5f * (carried.lift.y + sit.lift.y));
}

TEST(CharacterPose, PoseMatrixTurnsAboutTheCharactersOrigin) {
  PoseOffset lean;
  // The lean is given in degrees.
  lean.lean.x = 90.0f;
  const engine::Mat4 m = engine::PoseMatrix(lean);
  const engine::Vec4 origin = m * engine::Vec4(0, 0, 0, 1);
  EXPECT_NEAR(glm::length(engine::Vec3(origin)), 0.0f, 1e-5f);
  // Leaning forward by 90 degrees lays the head (+Y) along +Z.
  const engine::Vec4 head = m * engine::Vec4(0, 1, 0, 1);
  EXPECT_NEAR(head.z, 1.0f, 1e-5f);
  EXPECT_NEAR(head.y, 0.0f, 1e-5f);
}

}  // namespace

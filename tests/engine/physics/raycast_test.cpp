// Ray casts: layer masks, triggers and disabled colliders ignored, hit data, fresh poses.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_test_world.hpp"

namespace engine {
namespace {

using test::PhysicsTestWorld;

// Along +X from the origin: a trigger at 1, a layer-1 box at 3, a layer-2 box at 6.
class RaycastRow : public testing::Test {
 protected:
  // Runs again before each test and each ray case, so a box that one test moves or disables is
  // back in place for the next.
  void SetUp() override {
    w.Box({1, 0, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::None, true, 0);
    nearBox = w.Box({3, 0, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::None, false, 1);
    farBox = w.Box({6, 0, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::Static, false, 2);
  }
  PhysicsTestWorld w;
  ColliderId nearBox;
  ColliderId farBox;
};

struct RayCase {
  const char* name;
  glm::vec3 direction;
  float maxDistance;
  uint32_t mask;
  int expected;  // 0 none, 1 near box, 2 far box
};

// The near box spans x 2.5 to 3.5, so a ray of 2.4 stops short and one of 2.6 reaches it. The
// trigger's face at 0.5 lies closer than both boxes, yet it must not be hit even when the mask
// allows just its own layer 0. A zero direction has to give a miss.
const RayCase kRays[] = {
    {"every layer hits the near box, not the trigger", {1, 0, 0}, 20, ~0u, 1},
    {"unnormalised direction", {2.5f, 0, 0}, 20, ~0u, 1},
    {"mask skips layer 1", {1, 0, 0}, 20, 1u << 2, 2},
    {"mask of the trigger's layer only", {1, 0, 0}, 20, 1u << 0, 0},
    {"too short", {1, 0, 0}, 2.4f, ~0u, 0},
    {"just long enough", {1, 0, 0}, 2.6f, ~0u, 1},
    {"pointing away", {-1, 0, 0}, 20, ~0u, 0},
    {"no direction", {0, 0, 0}, 20, ~0u, 0},
    {"infinite distance", {1, 0, 0}, INFINITY, 1u << 2, 2},
};

class RaycastMask : public RaycastRow, public testing::WithParamInterface<RayCase> {};

TEST_P(RaycastMask, HitsTheFirstSolidOnAllowedLayers) {
  const RayCase& c = GetParam();
  const RaycastHit hit = w.world.Raycast({0, 0, 0}, c.direction, c.maxDistance, c.mask);
  ASSERT_EQ(hit.hit, c.expected != 0);
  // A miss has no collider, distance or normal worth comparing.
  if (c.expected == 0) return;
  const float face = c.expected == 1 ? 2.5f : 5.5f;
  EXPECT_EQ(hit.collider, c.expected == 1 ? nearBox : farBox);
  // This is in world units whatever the length of the direction: for {2.5, 0, 0} the answer is
  // still 2.5, not the 1 that counting in direction lengths would give.
  EXPECT_NEAR(hit.distance, face, 1e-3f);
  EXPECT_NEAR(hit.point.x, face, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RaycastMask, testing::ValuesIn(kRays),
                         [](const testing::TestParamInfo<RayCase>& info) {
                           // GoogleTest accepts letters, digits and underscores in a case name, so
                           // other characters become underscores. Two names that differ just in
                           // punctuation would collide.
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             // The cast matters because isalnum is undefined for a negative char.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST_F(RaycastRow, DisabledCollidersAreSeeThrough) {
  w.world.SetColliderEnabled(nearBox, false);
  EXPECT_EQ(w.world.Raycast({0, 0, 0}, {1, 0, 0}, 20).collider, farBox);
  w.world.SetColliderEnabled(nearBox, true);
  EXPECT_EQ(w.world.Raycast({0, 0, 0}, {1, 0, 0}, 20).collider, nearBox);
}

TEST_F(RaycastRow, SeesPosesAndLayersSetSinceTheLastStep) {
  // No Step runs between the changes and the rays, so the queries must pick them up by themselves.
  // The box centre at z = 4 puts its face at 3.5.
  w.world.SetColliderPose(farBox, {0, 0, 4}, {1, 0, 0, 0});
  const RaycastHit hit = w.world.Raycast({0, 0, 0}, {0, 0, 1}, 20);
  EXPECT_EQ(hit.collider, farBox);
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  w.world.SetColliderLayer(nearBox, 5);
  EXPECT_FALSE(w.world.Raycast({0, 0, 0}, {1, 0, 0}, 20, 1u << 1).hit);
  EXPECT_TRUE(w.world.Raycast({0, 0, 0}, {1, 0, 0}, 20, 1u << 5).hit);
}

TEST(Raycast, StaysExactOnLargeColliders) {
  PhysicsTestWorld w;
  w.Floor(1000);
  const ColliderId wall = w.Box({2, 2, 0}, {0.5f, 2, 400});
  // z runs from -300 to about 303, inside the wall's 400 either way. At i = 5 and 6 the downward
  // ray starts at x 1.85 and 2.22, inside the wall (x 1.5 to 2.5), and still has to report the
  // floor 1.3 below.
  for (int i = 0; i < 50; ++i) {
    const float z = -300.0f + 12.3f * i;
    const RaycastHit down = w.world.Raycast({0.37f * i, 1.3f, z}, {0, -1, 0}, 10);
    ASSERT_TRUE(down.hit);
    EXPECT_NEAR(down.distance, 1.3f, 1e-4f);
    const RaycastHit side = w.world.Raycast({0, 1, z}, {1, 0, 0}, 10);
    ASSERT_EQ(side.collider, wall);
    EXPECT_NEAR(side.distance, 1.5f, 1e-4f);
  }
}

TEST(Raycast, StartingInsideAColliderSeesPastIt) {
  PhysicsTestWorld w;
  w.Box({0, 0, 0}, {1, 1, 1});
  const ColliderId beyond = w.Box({5, 0, 0}, {1, 1, 1});
  EXPECT_EQ(w.world.Raycast({0, 0, 0}, {1, 0, 0}, 20).collider, beyond);
}

TEST(Raycast, HitsMovingBodiesAndReportsTheirUserData) {
  PhysicsTestWorld w;
  ColliderDesc d;
  d.shape = ShapeDesc::Sphere(0.5f);
  d.position = {0, 10, 0};
  d.body = BodyKind::Dynamic;
  d.userData = 77;
  const ColliderId ball = w.world.CreateCollider(d);
  w.Steps(30);  // falling, no floor
  const float y = w.world.GetColliderPose(ball).position.y;
  // Shows that the ball has really left y = 10 (30 steps drop it about 1.27), so a ray against its
  // starting pose could not pass the checks below.
  ASSERT_LT(y, 9.0f);
  const RaycastHit hit = w.world.Raycast({0, 20, 0}, {0, -1, 0}, 50);
  ASSERT_TRUE(hit.hit);
  EXPECT_EQ(hit.userData, 77u);
  EXPECT_NEAR(hit.point.y, y + 0.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace engine

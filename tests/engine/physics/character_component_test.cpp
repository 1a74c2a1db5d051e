// The character controller component: collide and slide at once, grounded flag, teleports
// through the transform, and its velocity.
#include <gtest/gtest.h>

#include "tests/engine/physics/component_world.hpp"

namespace engine {
namespace {

using test::ComponentWorld;

// Each test gets a fresh component world with a floor and a player just above it, stepped once
// before the test body runs. The tests call Move on the controller and read the result back from
// the player's transform, so they check that the two stay in agreement. Where other objects are
// involved, stepping the world between moves lets them take part.
class CharacterComponent : public testing::Test {
 protected:
  void SetUp() override {
    w.Floor();
    player = &w.Object("Player", {0, 0.05f, 0});
    cc = &w.Character(*player);
    w.Step();
  }
  Vec3 Feet() const { return player->transform().position(); }
  ComponentWorld w;
  GameObject* player = nullptr;
  CharacterController* cc = nullptr;
};

TEST_F(CharacterComponent, SlidesAlongAWallAndNeverPassesIt) {
  GameObject& wall = w.Object("Wall", {2.5f, 1.5f, 0});
  // Box takes full sizes here: 2.5 - 1 / 2 puts the near face at x = 2, and a height of 3 centred
  // on 1.5 stands on y = 0.
  w.Box(wall, {1, 3, 40});  // its face at x = 2
  w.Step();
  const Vec3 step = glm::normalize(Vec3{1, 0, 1}) * (4.0f * w.dt());
  bool touchedSide = false;
  for (int frame = 0; frame < 240; ++frame) {
    const CharacterCollisions hit = cc->Move(step);
    // Gathered over the whole walk, since the flags describe a single move.
    touchedSide |= hit.sides;
    // Feet() gives the capsule's axis, so its side reaches one radius further towards the wall.
    ASSERT_LE(Feet().x, 2.0f - cc->radius + 1e-3f) << "frame " << frame;
    w.Step();
  }
  EXPECT_TRUE(touchedSide);
  EXPECT_NEAR(Feet().x, 2.0f - cc->radius, 0.03f);
  // Three seconds at 4 m/s diagonally: the part along the wall is kept.
  EXPECT_GT(Feet().z, 7.0f);
}

struct GroundCase {
  const char* name;
  Vec3 start;
  Vec3 delta;
  bool grounded;
};

class Grounded : public CharacterComponent, public testing::WithParamInterface<GroundCase> {};

TEST_P(Grounded, IsSetByTouchingTheFloorBelow) {
  player->transform().SetPosition(GetParam().start);
  // No world step comes between setting the transform and this move, so Move itself has to pick up
  // the new start.
  cc->Move(GetParam().delta);
  EXPECT_EQ(cc->isGrounded(), GetParam().grounded);
  EXPECT_GE(Feet().y, -1e-3f);  // never sinks into the floor
}

// The deltas decide the flag: 0.05 - 0.5 would end below the floor, so it is touched, while 2 -
// 0.1 = 1.9 stays clear of it. GoogleTest needs the names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Moves, Grounded,
                         testing::Values(GroundCase{"PressedDown", {0, 0.05f, 0}, {0, -0.5f, 0}, true},
                                         GroundCase{
                                             "WalkingWithGravity", {0, 0.02f, 0}, {0.05f, -0.1f, 0}, true},
                                         GroundCase{"InTheAir", {0, 2, 0}, {0, -0.1f, 0}, false},
                                         GroundCase{"Jumping", {0, 0.05f, 0}, {0, 0.3f, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterComponent, ATransformSetBetweenMovesIsATeleport) {
  cc->Move({1, 0, 0});
  player->transform().SetPosition({10, 0.05f, -5});
  cc->Move({0, 0, 0.5f});
  // -5 + 0.5 = -4.5; carrying on from the first move would end near x = 1 instead.
  EXPECT_NEAR(glm::length(Feet() - Vec3(10, 0.05f, -4.5f)), 0.0f, 1e-3f);
}

TEST_F(CharacterComponent, VelocityIsTheLastMovePerSecond) {
  cc->Move({0.05f, 0, 0});
  EXPECT_NEAR(cc->velocity().x, 0.05f / w.world.time.deltaTime, 1e-2f);
  EXPECT_NEAR(cc->velocity().y, 0.0f, 1e-3f);
}

TEST_F(CharacterComponent, DisabledItDoesNotMove) {
  cc->SetEnabled(false);
  EXPECT_EQ(cc->Move({1, 0, 0}), CharacterCollisions{});
  EXPECT_NEAR(Feet().x, 0.0f, 1e-6f);
}

TEST_F(CharacterComponent, StopsAtADynamicCrateLikeAtAnyCollider) {
  GameObject& crate = w.Object("Crate", {2, 0.5f, 0});
  w.Box(crate, {1, 1, 1});
  crate.AddComponent<Rigidbody>();
  w.Step(10);
  for (int frame = 0; frame < 60; ++frame) {
    cc->Move({3.0f * w.dt(), 0, 0});
    w.Step();
  }
  // Measured from where the crate is now, so the bound holds even if it has shifted.
  EXPECT_LT(Feet().x, crate.transform().position().x - 0.5f - cc->radius + 0.05f);
}

TEST(CharacterComponentOnAThinFloor, ABuildingPlacedAroundItLetsItOutAboveTheFloorAndIntoTriggers) {
  ComponentWorld w;
  w.Box(w.Object("Floor", {0, -0.1f, 0}), {22, 0.2f, 20});
  w.Zone("Zone", {3, 1, 0});
  GameObject& player = w.Object("Player", {0, 0, 0});
  CharacterController& cc = w.Character(player);
  cc.radius = 0.4f;
  w.Step();
  GameObject& building = w.Object("Building", {0, 0.5f, 0});
  // Spans x from -0.7 to 0.7 and y from 0 to 1, so the player at the origin starts inside it.
  w.Box(building, {1.4f, 1, 1.4f});  // standing on the floor, around the player's legs
  w.Step();
  for (int frame = 0; frame < 60; ++frame) {
    // The downward part would drive the player through the thin floor if leaving the building ever
    // put it below.
    cc.Move({0.06f, -0.05f, 0});
    ASSERT_GE(player.transform().position().y, -1e-3f) << "frame " << frame;
    w.Step();
  }
  EXPECT_GT(player.transform().position().x, 2.0f);
  // Comparing the whole list also rules out a repeated enter or an exit.
  EXPECT_EQ(w.contacts, (std::vector<std::string>{"Zone enter Player"}));
}

}  // namespace
}  // namespace engine

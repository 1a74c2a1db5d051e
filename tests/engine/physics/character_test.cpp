// The character sweep: it stops at walls and slides along them, never passes one, moves freely
// along the floor it stands on, and ignores what is not solid.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/world_shape.hpp"
#include "tests/engine/physics/physics_test_world.hpp"

namespace engine {
namespace {

using test::PhysicsTestWorld;

constexpr float kRadius = 0.5f;
constexpr float kSkin = 0.01f;  // the default PhysicsSettings skin

struct WallCase {
  const char* name;
  float degreesIntoWall;  // 0 runs parallel to the wall, 90 straight at it
  float stride;           // metres per frame
  float wallHalfThickness;
};

const WallCase kWallCases[] = {
    {"grazing", 5, 0.05f, 0.5f},
    {"shallow", 30, 0.05f, 0.5f},
    {"steep", 60, 0.1f, 0.5f},
    {"head on", 89, 0.1f, 0.5f},
    {"fast into a thin wall", 45, 0.8f, 0.02f},
    {"faster than its own size", 70, 2.5f, 0.02f},
};

class SlideAlongWall : public testing::TestWithParam<WallCase> {};

TEST_P(SlideAlongWall, NeverPassesAndKeepsTheAlongWallMotion) {
  const WallCase& c = GetParam();
  PhysicsTestWorld w;
  w.Floor(400);
  constexpr float kFace = 1.5f;  // the wall's face towards the character
  w.Box({kFace + c.wallHalfThickness, 2, 0}, {c.wallHalfThickness, 2, 400});
  const ColliderId character = w.Capsule({0, 0.05f, 0});
  const float angle = glm::radians(c.degreesIntoWall);
  const glm::vec3 stride = c.stride * glm::vec3(std::sin(angle), 0, std::cos(angle));
  const glm::vec3 gravityStep{0, -0.02f, 0};

  constexpr int kFrames = 300;
  glm::vec3 position(0);
  for (int frame = 0; frame < kFrames; ++frame) {
    position = w.world.MoveCharacter(character, stride + gravityStep);
    ASSERT_LE(position.x + kRadius, kFace + 1e-4f) << "frame " << frame;
    ASSERT_GE(position.y, 0.0f) << "frame " << frame;
    w.world.Step(test::kDt);
  }
  // Pressed against the wall, standing on the floor, having kept every bit of along-wall motion.
  EXPECT_NEAR(position.x + kRadius, kFace - kSkin, 2e-3f);
  EXPECT_NEAR(position.y, kSkin, 2e-3f);
  EXPECT_NEAR(position.z, kFrames * stride.z, 1e-3f * kFrames * c.stride);
  EXPECT_TRUE(w.world.GetCharacterCollisions(character).sides);
}

INSTANTIATE_TEST_SUITE_P(Angles, SlideAlongWall, testing::ValuesIn(kWallCases),
                         [](const testing::TestParamInfo<WallCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

class CharacterOnFloor : public testing::Test {
 protected:
  void SetUp() override {
    w.Floor();
    character = w.Capsule({0, 1, 0});
    // Settle onto the floor the way a game applies gravity.
    for (int i = 0; i < 30; ++i) w.world.MoveCharacter(character, {0, -0.1f, 0});
  }
  PhysicsTestWorld w;
  ColliderId character;
};

TEST_F(CharacterOnFloor, LandsOneSkinAboveTheFloorAndKnowsItIsGrounded) {
  const glm::vec3 p = w.world.GetColliderPose(character).position;
  EXPECT_NEAR(p.y, kSkin, 2e-3f);
  EXPECT_EQ(w.world.GetCharacterCollisions(character), (CharacterCollisions{.below = true}));
}

TEST_F(CharacterOnFloor, HorizontalMovesAreNotHeldBackByTheFloor) {
  const float startY = w.world.GetColliderPose(character).position.y;
  glm::vec3 p(0);
  for (int i = 0; i < 50; ++i) p = w.world.MoveCharacter(character, {0.1f, 0, 0.05f});
  EXPECT_NEAR(p.x, 5.0f, 1e-3f);
  EXPECT_NEAR(p.z, 2.5f, 1e-3f);
  EXPECT_NEAR(p.y, startY, 1e-4f);
  // With gravity pressing it into the floor, the horizontal part still goes through whole.
  for (int i = 0; i < 50; ++i) p = w.world.MoveCharacter(character, {-0.1f, -0.3f, 0});
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_NEAR(p.y, startY, 2e-3f);
}

TEST_F(CharacterOnFloor, CrossesSeamsOfATiledFloor) {
  for (int i = 0; i < 10; ++i) w.Box({2.0f + i, -0.25f, 0}, {0.5f, 0.25f, 0.5f});  // tops at 0
  glm::vec3 p(0);
  for (int i = 0; i < 100; ++i) p = w.world.MoveCharacter(character, {0.1f, -0.05f, 0});
  EXPECT_NEAR(p.x, 10.0f, 1e-3f);
}

TEST_F(CharacterOnFloor, StopsInACornerOutsideBothWalls) {
  w.Box({2, 2, 0}, {0.5f, 2, 10});  // face at x = 1.5
  w.Box({0, 2, 2}, {10, 2, 0.5f});  // face at z = 1.5
  glm::vec3 p(0);
  for (int i = 0; i < 200; ++i) {
    p = w.world.MoveCharacter(character, {0.07f, -0.02f, 0.05f});
    ASSERT_LE(p.x + kRadius, 1.5f + 1e-4f);
    ASSERT_LE(p.z + kRadius, 1.5f + 1e-4f);
  }
  EXPECT_NEAR(p.x + kRadius, 1.5f - kSkin, 2e-3f);
  EXPECT_NEAR(p.z + kRadius, 1.5f - kSkin, 2e-3f);
  EXPECT_EQ(w.world.GetCharacterCollisions(character), (CharacterCollisions{.sides = true, .below = true}));
}

TEST_F(CharacterOnFloor, WalksThroughTriggersDisabledWallsAndItsOwnGroup) {
  w.Box({2, 1, 0}, {0.5f, 1, 5}, BodyKind::None, true);
  const ColliderId disabled = w.Box({4, 1, 0}, {0.5f, 1, 5});
  w.world.SetColliderEnabled(disabled, false);
  ColliderDesc groupWall;
  groupWall.shape = ShapeDesc::Box({0.5f, 1, 5});
  groupWall.position = {8, 1, 0};
  groupWall.bodyGroup = 3;
  w.world.CreateCollider(groupWall);
  ColliderDesc self;
  self.shape = ShapeDesc::Capsule(kRadius, 2);
  self.center = {0, 1, 0};
  self.position = {0, kSkin, 2};
  self.body = BodyKind::Kinematic;
  self.bodyGroup = 3;
  const ColliderId member = w.world.CreateCollider(self);

  glm::vec3 p(0);
  for (int i = 0; i < 60; ++i) p = w.world.MoveCharacter(character, {0.1f, 0, 0});
  EXPECT_NEAR(p.x, 6.0f, 1e-3f);
  for (int i = 0; i < 100; ++i) p = w.world.MoveCharacter(member, {0.1f, 0, 0});
  EXPECT_NEAR(p.x, 10.0f, 1e-3f);
  // Outside the group the same wall blocks.
  for (int i = 0; i < 30; ++i) p = w.world.MoveCharacter(character, {0.1f, 0, 0});
  EXPECT_NEAR(p.x + kRadius, 7.5f - kSkin, 2e-3f);
  // Enabled again, the other wall blocks once more.
  w.world.SetColliderEnabled(disabled, true);
  for (int i = 0; i < 100; ++i) p = w.world.MoveCharacter(character, {-0.1f, 0, 0});
  EXPECT_NEAR(p.x - kRadius, 4.5f + kSkin, 2e-3f);
}

TEST_F(CharacterOnFloor, IsPushedOutWhenAColliderMovesIntoIt) {
  const ColliderId door = w.Box({3, 1, 0}, {0.5f, 1, 2}, BodyKind::Kinematic);
  w.world.SetColliderPose(door, {0.8f, 1, 0}, {1, 0, 0, 0});  // face at x = 0.3, inside the capsule
  const glm::vec3 p = w.world.MoveCharacter(character, {0, 0, 0});
  EXPECT_NEAR(p.x + kRadius, 0.3f - kSkin, 2e-3f);
}

// A still character only looks a few skins around itself, unless something pushes it: then the
// wall behind it, farther than that, still stops the push.
TEST_F(CharacterOnFloor, APushIntoItStopsOneSkinOffAWallBehindIt) {
  const ColliderId door = w.Box({3, 1, 0}, {0.5f, 1, 2}, BodyKind::Kinematic);
  constexpr float kWallFace = -0.6f;  // 0.1 behind the character, more than a still one reaches
  w.Box({kWallFace - 0.5f, 1, 0}, {0.5f, 1, 2});
  w.world.SetColliderPose(door, {0.8f, 1, 0}, {1, 0, 0, 0});  // face at x = 0.3, 0.2 into it
  const glm::vec3 p = w.world.MoveCharacter(character, {0, 0, 0});
  EXPECT_NEAR(p.x - kRadius, kWallFace + kSkin, 2e-3f);
}

TEST_F(CharacterOnFloor, HitsTheCeilingAbove) {
  w.Box({0, 3.0f, 0}, {2, 0.5f, 2});  // underside at y = 2.5
  glm::vec3 p(0);
  for (int i = 0; i < 20; ++i) p = w.world.MoveCharacter(character, {0, 0.1f, 0});
  EXPECT_NEAR(p.y + 2.0f, 2.5f - kSkin, 2e-3f);
  EXPECT_EQ(w.world.GetCharacterCollisions(character), (CharacterCollisions{.above = true}));
}

TEST_F(CharacterOnFloor, MovedCharacterIsSeenByTriggersAtTheNextStep) {
  const ColliderId zone = w.Box({3, 1, 0}, {0.5f, 1, 0.5f}, BodyKind::None, true);
  w.world.Step(test::kDt);
  for (int i = 0; i < 30; ++i) w.world.MoveCharacter(character, {0.1f, 0, 0});
  w.world.Step(test::kDt);
  ASSERT_EQ(w.world.triggerEvents().size(), 1u);
  EXPECT_EQ(w.world.triggerEvents()[0].trigger, zone);
}

// Whatever happens to a solid collider between two moves, the next move meets it as it now is.
struct ChangeCase {
  const char* name;
  void (*change)(PhysicsTestWorld& w, ColliderId wall);
  float stopX;  // where the character's front ends up after walking +x; 0 when the way is clear
};

const ChangeCase kChangeCases[] = {
    {"unchanged", [](PhysicsTestWorld&, ColliderId) {}, 3.5f},
    {"moved_nearer",
     [](PhysicsTestWorld& w, ColliderId wall) {
       w.Place(wall, {2.5f, 1, 0});
     },
     2.0f},
    {"moved_away",
     [](PhysicsTestWorld& w, ColliderId wall) {
       w.Place(wall, {40, 1, 0});
     },
     0.0f},
    {"grown",
     [](PhysicsTestWorld& w, ColliderId wall) {
       w.world.SetColliderShape(wall, ShapeDesc::Box({1.5f, 1, 2}));
     },
     2.5f},
    {"made_a_trigger", [](PhysicsTestWorld& w, ColliderId wall) { w.world.SetColliderTrigger(wall, true); },
     0.0f},
    {"disabled", [](PhysicsTestWorld& w, ColliderId wall) { w.world.SetColliderEnabled(wall, false); }, 0.0f},
    {"destroyed_and_its_slot_reused_far_off",
     [](PhysicsTestWorld& w, ColliderId wall) {
       w.world.DestroyCollider(wall);
       w.Box({30, 1, 0}, {0.5f, 1, 2});
     },
     0.0f},
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class SolidChangedBetweenMoves : public testing::TestWithParam<ChangeCase> {};

TEST_P(SolidChangedBetweenMoves, TheNextMoveMeetsItAsItNowIs) {
  PhysicsTestWorld w;
  w.Floor();
  const ColliderId wall = w.Box({4, 1, 0}, {0.5f, 1, 2}, BodyKind::Kinematic);  // face at x = 3.5
  const ColliderId character = w.Capsule({0, kSkin, 0});
  w.world.MoveCharacter(character, {0.1f, 0, 0});  // the wall has been looked at once
  GetParam().change(w, wall);
  glm::vec3 p(0);
  for (int i = 0; i < 100; ++i) p = w.world.MoveCharacter(character, {0.1f, 0, 0});
  if (GetParam().stopX == 0.0f) {
    EXPECT_NEAR(p.x, 10.1f, 1e-3f);
  } else {
    EXPECT_NEAR(p.x + kRadius, GetParam().stopX - kSkin, 2e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, SolidChangedBetweenMoves, testing::ValuesIn(kChangeCases),
                         [](const testing::TestParamInfo<ChangeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CharacterAmongCharacters, EachMoveMeetsTheOthersWhereTheirLastMoveLeftThem) {
  PhysicsTestWorld w;
  w.Floor();
  const ColliderId a = w.Capsule({0, kSkin, 0});
  const ColliderId b = w.Capsule({5, kSkin, 0});
  // a walks ahead to x = 3 in small moves; b, walking back towards it, stops at its new place.
  for (int i = 0; i < 30; ++i) w.world.MoveCharacter(a, {0.1f, 0, 0});
  glm::vec3 p(0);
  for (int i = 0; i < 30; ++i) p = w.world.MoveCharacter(b, {-0.1f, 0, 0});
  EXPECT_NEAR(p.x - kRadius, 3.0f + kRadius + kSkin, 2e-3f);
}

// A solid that appears around a character (a building finished where the player stands) must let
// it out sideways or up, whichever is the shorter way that leads into nothing else solid: never
// down through the floor it stands on, which would also hide it from every trigger from then on.
constexpr float kSlimRadius = 0.4f;  // the player's capsule in the game

struct InsideCase {
  const char* name;
  glm::vec3 boxCenter;
  glm::vec3 boxHalf;
  glm::vec3 walk;     // every move; the first finds the character inside the box
  int exitAxis;       // the axis the first move leaves the box along
  float exitAt;       // the capsule centre's coordinate on that axis after the first move
  float ceiling = 0;  // the underside of a ceiling slab over everything; 0 for none
};

// The character's capsule centre starts at (0, 1 + skin, 0) on a 0.2 m floor whose top is y = 0.
const InsideCase kInsideCases[] = {
    {"box_on_the_floor_leaves_over_the_top",
     {0, 0.5f, 0},
     {0.7f, 0.5f, 0.7f},
     {0.06f, 0, 0},
     1,
     1.0f + 1.0f + kSkin},
    {"box_on_the_floor_under_a_low_ceiling_leaves_sideways",
     {0, 0.5f, 0},
     {0.7f, 0.5f, 0.7f},
     {0.06f, 0, 0},
     0,
     1.1f + kSkin,
     2.2f},
    {"box_around_its_middle_leaves_sideways",
     {0, 1, 0},
     {0.5f, 0.5f, 0.5f},
     {0.06f, 0, 0},
     0,
     0.5f + kSlimRadius + kSkin},
    {"box_off_centre_leaves_by_the_near_side",
     {0.5f, 0.5f, 0},
     {0.7f, 0.5f, 0.7f},
     {0, 0, 0.06f},
     0,
     -0.2f - kSlimRadius - kSkin},
    {"tall_box_walking_plus_x", {0, 1.5f, 0}, {0.7f, 1.5f, 0.7f}, {0.06f, 0, 0}, 0, 1.1f + kSkin},
    {"tall_box_walking_minus_x", {0, 1.5f, 0}, {0.7f, 1.5f, 0.7f}, {-0.06f, 0, 0}, 0, -1.1f - kSkin},
    {"tall_box_walking_plus_z", {0, 1.5f, 0}, {0.7f, 1.5f, 0.7f}, {0, 0, 0.06f}, 2, 1.1f + kSkin},
    {"tall_box_walking_minus_z", {0, 1.5f, 0}, {0.7f, 1.5f, 0.7f}, {0, 0, -0.06f}, 2, -1.1f - kSkin},
};

void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.name; }

ColliderId SlimCharacter(PhysicsTestWorld& w, glm::vec3 centre) {
  ColliderDesc d;
  d.shape = ShapeDesc::Capsule(kSlimRadius, 2);
  d.position = centre;
  d.body = BodyKind::Kinematic;
  return w.world.CreateCollider(d);
}

bool Overlaps(glm::vec3 characterCentre, glm::vec3 boxCenter, glm::vec3 boxHalf) {
  return ShapesOverlap(MakeWorldShape(ShapeDesc::Capsule(kSlimRadius, 2), {}, characterCentre, {1, 0, 0, 0}),
                       MakeWorldShape(ShapeDesc::Box(boxHalf), {}, boxCenter, {1, 0, 0, 0}));
}

class CharacterInsideASolid : public testing::TestWithParam<InsideCase> {};

TEST_P(CharacterInsideASolid, LeavesByTheShortestClearWayAndWalksOn) {
  const InsideCase& c = GetParam();
  PhysicsTestWorld w;
  w.Box({0, -0.1f, 0}, {11, 0.1f, 10});
  w.Box(c.boxCenter, c.boxHalf);
  if (c.ceiling != 0) w.Box({0, c.ceiling + 0.1f, 0}, {11, 0.1f, 10});
  const glm::vec3 start{0, 1 + kSkin, 0};
  const ColliderId character = SlimCharacter(w, start);

  glm::vec3 p = w.world.MoveCharacter(character, c.walk);
  EXPECT_NEAR(p[c.exitAxis], c.exitAt, 2e-3f);
  for (int axis = 0; axis < 3; ++axis) {
    if (axis != c.exitAxis) {
      EXPECT_NEAR(p[axis], start[axis], std::fabs(c.walk[axis]) + 1e-3f) << "axis " << axis;
    }
  }
  EXPECT_FALSE(Overlaps(p, c.boxCenter, c.boxHalf));
  EXPECT_TRUE(w.world.GetCharacterCollisions(character).below);

  const glm::vec3 afterExit = p;
  constexpr int kMoves = 60;
  for (int i = 0; i < kMoves; ++i) {
    p = w.world.MoveCharacter(character, c.walk + glm::vec3(0, -0.05f, 0));
    ASSERT_GE(p.y - 1, -1e-4f) << "move " << i;
    ASSERT_FALSE(Overlaps(p, c.boxCenter, c.boxHalf)) << "move " << i;
  }
  // Back on the floor, and nothing held the walk back.
  EXPECT_NEAR(p.y, 1 + kSkin, 2e-3f);
  const glm::vec3 way = glm::normalize(c.walk);
  EXPECT_GE(glm::dot(p - afterExit, way), kMoves * glm::length(c.walk) - 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Boxes, CharacterInsideASolid, testing::ValuesIn(kInsideCases),
                         [](const testing::TestParamInfo<InsideCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CharacterInsideASolidOnAFloor, BuildingAroundThePlayerKeepsItAboveTheFloorAndInTriggers) {
  PhysicsTestWorld w;
  w.Box({0, -0.1f, 0}, {11, 0.1f, 10});
  w.Box({0, 0.5f, 0}, {0.7f, 0.5f, 0.7f});
  const ColliderId zone = w.Box({3, 1, 0}, {0.5f, 1, 0.5f}, BodyKind::None, true);
  const ColliderId player = SlimCharacter(w, {0, 1, 0});
  w.world.Step(test::kDt);
  ASSERT_TRUE(w.world.triggerEvents().empty());

  glm::vec3 p = w.world.MoveCharacter(player, {0.06f, 0, 0});
  EXPECT_GE(p.y, 1.0f);
  for (int i = 0; i < 50; ++i) {
    p = w.world.MoveCharacter(player, {0.06f, -0.05f, 0});
    ASSERT_GE(p.y, 1.0f) << "move " << i;
  }
  w.world.Step(test::kDt);
  ASSERT_EQ(w.world.triggerEvents().size(), 1u);
  EXPECT_EQ(w.world.triggerEvents()[0].trigger, zone);
  EXPECT_EQ(w.world.triggerEvents()[0].other, player);
}

// Walls with inner faces at x, z = +-1 and a ceiling at y = 2.2 round a box on the floor: no side
// or top way out fits. Down would, once the character is sunk into the floor as well.
class CharacterBoxedIn : public testing::TestWithParam<float> {};

TEST_P(CharacterBoxedIn, StaysWhereItIs) {
  const float startY = GetParam();
  PhysicsTestWorld w;
  w.Box({0, -0.1f, 0}, {11, 0.1f, 10});
  w.Box({0, 0.5f, 0}, {0.7f, 0.5f, 0.7f});
  for (float side : {-1.0f, 1.0f}) {
    w.Box({side * 1.05f, 1.5f, 0}, {0.05f, 1.5f, 10});
    w.Box({0, 1.5f, side * 1.05f}, {10, 1.5f, 0.05f});
  }
  w.Box({0, 2.3f, 0}, {11, 0.1f, 10});
  const ColliderId character = SlimCharacter(w, {0, startY, 0});
  for (int i = 0; i < 20; ++i) {
    const glm::vec3 p = w.world.MoveCharacter(character, {0, 0, 0});
    ASSERT_NEAR(p.x, 0.0f, 1e-4f) << "move " << i;
    ASSERT_NEAR(p.z, 0.0f, 1e-4f) << "move " << i;
    ASSERT_GE(p.y, startY - 1e-4f) << "move " << i;
    ASSERT_LE(p.y, startY + kSkin + 1e-4f) << "move " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, CharacterBoxedIn, testing::Values(1.0f, 0.5f),
                         [](const testing::TestParamInfo<float>& info) {
                           return std::string(info.param == 1.0f ? "standing_on_the_floor"
                                                                 : "sunk_into_the_floor");
                         });

}  // namespace
}  // namespace engine

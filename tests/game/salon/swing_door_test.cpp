// The door in the doorway: it swings open away from whoever walks in, stays open while anybody
// is there, and swings shut to exactly closed once the doorway has been clear a moment, also when
// the last walker was switched off inside it (which ends a contact without an exit).
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "game/salon/swing_door.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::Vec3;

class SwingDoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::RegisterAllTypes();
    engine::World& w = tw.world();
    engine::GameObject& doorway = w.CreateObject("Door");
    doorway.transform().SetPosition({0, 0, 0});
    auto& zone = doorway.AddComponent<engine::BoxCollider>();
    zone.isTrigger = true;
    zone.center = {0, 1, 0};
    zone.size = {3, 2, 2.4f};
    a = &w.CreateObject("HingeN", &doorway.transform());
    a->transform().SetLocalPosition({0, 0, 1.2f});
    b = &w.CreateObject("HingeS", &doorway.transform());
    b->transform().SetLocalPosition({0, 0, -1.2f});
    door = &doorway.AddComponent<game::SwingDoor>();
    door->leafA = a;
    door->leafB = b;
    walker = &w.CreateObject("Walker");
    walker->AddComponent<engine::CharacterController>().center = {0, 1, 0};
    Place({-10, 0, 0});
  }
  void Place(Vec3 p) {
    walker->transform().SetPosition(p);
    tw.Step();
  }
  float Turned(engine::GameObject* leaf) const {
    return engine::Angle(leaf->transform().localRotation(), engine::Quat(1, 0, 0, 0));
  }
  double Closing() const { return door->closeDelay + door->closeTime; }

  testing_support::TestWorld tw;
  game::SwingDoor* door = nullptr;
  engine::GameObject* a = nullptr;
  engine::GameObject* b = nullptr;
  engine::GameObject* walker = nullptr;
};

struct SideCase {
  const char* name;
  float from;  // the walker's x: the leaves open towards the other side
};

class SwingDoorSide : public SwingDoorTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SwingDoorSide, OpensAwayFromTheWalkerAndShutsExactlyOnceTheDoorwayIsClear) {
  const float from = GetParam().from;
  Place({from, 0, 0});
  Place({0.6f * from / std::abs(from), 0, 0});
  EXPECT_TRUE(door->isOpen());
  tw.Advance(door->openTime + 0.05);
  EXPECT_NEAR(Turned(a), door->openAngle, 1.0f);
  EXPECT_NEAR(Turned(b), door->openAngle, 1.0f);
  // Leaf A turns its free edge (towards -z) to the far side, leaf B's (towards +z) too.
  const Vec3 edgeA = a->transform().rotation() * Vec3(0, 0, -1);
  const Vec3 edgeB = b->transform().rotation() * Vec3(0, 0, 1);
  EXPECT_LT(edgeA.x * from, 0.0f) << "leaf A swings away from the walker";
  EXPECT_LT(edgeB.x * from, 0.0f) << "leaf B swings away from the walker";

  tw.Advance(2.0);  // standing in the doorway keeps it open
  EXPECT_TRUE(door->isOpen());
  EXPECT_NEAR(Turned(a), door->openAngle, 1.0f);
  Place({-from, 0, 0});  // walked through and out the other side
  tw.Advance(0.5 * door->closeDelay);
  EXPECT_TRUE(door->isOpen()) << "not slammed the moment the doorway clears";
  tw.Advance(Closing());
  EXPECT_FALSE(door->isOpen());
  EXPECT_LT(Turned(a), 1e-3f);
  EXPECT_LT(Turned(b), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Sides, SwingDoorSide,
                         ::testing::Values(SideCase{"FromTheStreet", -6.0f}, SideCase{"FromInside", 6.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwingDoorTest, AWalkerSwitchedOffInTheDoorwayLetsItShut) {
  Place({-0.5f, 0, 0});
  ASSERT_TRUE(door->isOpen());
  ASSERT_EQ(door->inside(), 1);
  walker->SetActive(false);  // carried off, or gone with the car: no exit comes
  tw.Advance(Closing() + 0.1);
  EXPECT_EQ(door->inside(), 0);
  EXPECT_FALSE(door->isOpen());
  EXPECT_LT(Turned(a), 1e-3f);
  walker->SetActive(true);  // back in the doorway: a new contact opens it again
  tw.Step(2);
  EXPECT_TRUE(door->isOpen());
}

TEST_F(SwingDoorTest, ADoorSwitchedOffOpenShowsAgainShutAndForgetsWhoWasThere) {
  Place({-0.5f, 0, 0});
  tw.Advance(0.1);
  ASSERT_GT(Turned(a), 1.0f);
  Place({-10, 0, 0});
  door->gameObject().SetActive(false);
  EXPECT_EQ(Turned(a), 0.0f);
  EXPECT_EQ(door->inside(), 0);
  door->gameObject().SetActive(true);
  tw.Advance(Closing() + 0.1);
  EXPECT_FALSE(door->isOpen());
  EXPECT_EQ(Turned(b), 0.0f);
}

}  // namespace

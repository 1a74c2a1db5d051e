// The shipped salon's customer door: arrivals walk in from the street through it to the waiting
// line, and a paid customer walks out through it and along the street before the exit takes it
// back to the pool (it used to vanish about ten units before the door: the desk widens a paid
// customer's collider, and the exit took it at the first touch).
#include <gtest/gtest.h>

#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/ai_tile.hpp"
#include "game/salon/ai_tile_target.hpp"
#include "game/salon/cashier.hpp"
#include "game/salon/customer_spawner.hpp"
#include "game/salon/swing_door.hpp"
#include "tests/e2e/salon/shipped_salon.hpp"

namespace {

using engine::Vec3;

class DoorScene : public e2e::ShippedSalon {
 protected:
  game::CustomerSpawner& Spawner() {
    return *tw->Find("Salon/CustomerFlow")->GetComponent<game::CustomerSpawner>();
  }
  // The placed first line walks off (as if served): the line has room for arrivals.
  void EmptyThePlacedLine() {
    for (int i = 1; i <= 6; ++i) tw->Find("Salon/Customers/Customer" + std::to_string(i))->SetActive(false);
  }
  static constexpr float kWallX = -12.0f;  // the salon's left wall, with the door in it
};

TEST_F(DoorScene, ArrivalsComeInFromTheStreetThroughTheDoorToTheLine) {
  EmptyThePlacedLine();
  game::CustomerSpawner& flow = Spawner();
  ASSERT_TRUE(tw.world().time.time < 1.0);
  tw.Advance(3.0);
  ASSERT_GE(flow.waitingCount(), 1);
  game::AI& first = *flow.Waiting(0);
  EXPECT_LT(first.transform().position().x, kWallX) << "it starts out in the street";
  EXPECT_EQ(first.wantedService, game::AI::kWash) << "the wash chair is all a new salon has";
  tw.Advance(20.0);
  const Vec3 spot = tw->Find("Salon/CustomerFlow/Line/Spot0")->transform().position();
  EXPECT_LT(glm::distance(first.transform().position(), spot), 0.8f) << "walked in to the front of the line";
  EXPECT_GT(first.transform().position().x, kWallX);
}

TEST_F(DoorScene, APaidCustomerWalksOutThroughTheDoorBeforeItIsTakenBackToThePool) {
  EmptyThePlacedLine();
  game::CustomerSpawner& flow = Spawner();
  tw.Advance(25.0);
  ASSERT_GE(flow.waitingCount(), 1);
  game::AI& ai = *flow.Waiting(0);
  const int pool = flow.poolCount();
  // What the reception desk does to the customer it has just been paid by.
  auto* desk = tw->Find("Salon/Reception")->GetComponent<game::Cashier>();
  ASSERT_TRUE(desk && desk->tile && desk->exitPoint);
  ai.transform().SetParent(nullptr, true);
  auto* agent = ai.GetComponent<engine::NavMeshAgent>();
  agent->Warp(desk->tile->transform().position());
  auto& target = *ai.GetComponent<game::AiTileTarget>();
  ai.servicePaid = true;
  ai.GetComponent<game::PickupableAi>()->canBePickedUp = false;
  target.NoteRadius(0.45f);
  ai.GetComponent<engine::CapsuleCollider>()->radius = game::AiTile::kDequeuedRadius;
  target.MarkPaid();
  target.NoteDequeuedBy(desk->tile->objectId());
  agent->stoppingDistance = 0.0f;
  agent->SetDestination(desk->exitPoint->transform().position());

  float lastX = ai.transform().position().x;
  bool passedTheDoor = false;
  for (int i = 0; i < 80 * 30 && ai.gameObject().activeSelf(); ++i) {
    lastX = ai.transform().position().x;
    if (lastX < kWallX - 1.0f) passedTheDoor = true;
    tw.Step();
  }
  ASSERT_FALSE(ai.gameObject().activeSelf()) << "the exit takes it in the end";
  EXPECT_TRUE(passedTheDoor) << "seen walking out through the door";
  EXPECT_LT(lastX, desk->exitPoint->transform().position().x + 0.8f)
      << "taken at the street's end, at " << lastX;
  // Back in the pool, idle: nothing new is made for the one that took its place in the line.
  tw.Advance(10.0);
  EXPECT_EQ(flow.waitingCount(), 4);
  EXPECT_EQ(flow.poolCount(), pool);
}

// The door's leaves swing into the salon for an arrival from the street and are shut again,
// exactly, once it has gone by.
TEST_F(DoorScene, TheDoorSwingsInForAnArrivalAndShutsBehindIt) {
  EmptyThePlacedLine();
  auto* door = tw->Find("Salon/Doorway/Door")->GetComponent<game::SwingDoor>();
  ASSERT_NE(door, nullptr);
  engine::GameObject* leaf = door->leafA.Get();
  ASSERT_NE(leaf, nullptr);
  EXPECT_FALSE(door->isOpen());
  float widest = 0.0f;
  bool inward = false;
  for (int i = 0; i < 80 * 12; ++i) {
    tw.Step();
    const float turned = engine::Angle(leaf->transform().localRotation(), engine::Quat(1, 0, 0, 0));
    if (turned > widest) {
      widest = turned;
      // Leaf A's free edge points along -z when shut; open, it points into the salon.
      inward = (leaf->transform().rotation() * Vec3(0, 0, -1)).x > 0.5f;
    }
  }
  EXPECT_GT(widest, 80.0f) << "the arrivals opened the door";
  EXPECT_TRUE(inward) << "it swings away from the street they came from";
  tw.Advance(30.0);  // the line is full, nobody comes through
  ASSERT_GE(Spawner().waitingCount(), 1);
  EXPECT_FALSE(door->isOpen());
  EXPECT_LT(engine::Angle(leaf->transform().localRotation(), engine::Quat(1, 0, 0, 0)), 1e-3f);
}

}  // namespace

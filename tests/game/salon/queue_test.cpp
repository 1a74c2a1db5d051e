// Customers and queue tiles: the skin a customer shows, the follow-speed rule and fixed speed,
// joining and leaving a line, the exit, and the faults of re-admission and of colliders.
#include <gtest/gtest.h>

#include <cmath>

#include "game/salon/ai_exit.hpp"
#include "game/salon/ai_tile.hpp"
#include "game/salon/player_ai_tile.hpp"
#include "tests/game/salon/salon_fixture.hpp"

using namespace engine;
using namespace salon_testing;

namespace {

// Runs customers through queue tiles and an exit in a small world made anew for each test. The
// fixture adds two shortcuts to the shared salon one: building a tile, and reaching a customer's
// queue target and agent. A typical test makes a tile and customers, steps so that their
// components start, adds them to the line, then advances time and reads agent speed, destination,
// collider and parent. Joining turns a customer's collider off and dequeuing turns it back on, so
// tests that touch a queued customer depend on that order.
class QueueTest : public SalonFixture {
 protected:
  // By default the tile gets no collider here, so customers join only through AddToQueue. With
  // trigger set, a box reaching 1.5 units each way in x and z, and from 0 to 2 in height, also
  // lets them walk in.
  template <class T = game::AiTile>
  T& MakeTile(Vec3 at, bool trigger = false) {
    GameObject& obj = world().CreateObject("Tile");
    obj.transform().SetPosition(at);
    if (trigger) {
      auto& box = obj.AddComponent<BoxCollider>();
      box.isTrigger = true;
      box.center = {0, 1, 0};
      box.size = {3, 2, 3};
    }
    return obj.AddComponent<T>();
  }
  // Dereferences without a check, so the customer must already carry the component.
  game::AiTileTarget& Target(game::AI& ai) { return *ai.GetComponent<game::AiTileTarget>(); }
  NavMeshAgent& Agent(game::AI& ai) { return *ai.GetComponent<NavMeshAgent>(); }
};

TEST_F(QueueTest, TheLastActiveSkinListedIsTheLookAndItsAnimatorTakesTheSeatingTriggers) {
  struct Case {
    const char* name;
    std::vector<bool> active;
    int expected;  // index into the skins; -1: the designer's value stays
  };
  // With {true, false, true} the expected index is 2, not 0, which tells the last active skin from
  // the first.
  for (const Case& c : {Case{"one", {false, true, false}, 1}, Case{"several", {true, false, true}, 2},
                        Case{"none", {false, false, false}, -1}}) {
    SCOPED_TRACE(c.name);
    Rebuild();
    GameObject& obj = world().CreateObject("Customer");
    auto& pickupable = obj.AddComponent<game::PickupableAi>();
    auto& ai = obj.AddComponent<game::AI>();
    std::vector<game::CustomerSkin*> skins;
    for (size_t i = 0; i < c.active.size(); ++i) {
      skins.push_back(&MakeSkin("Skin" + std::to_string(i), obj.transform(), c.active[i]));
      ai.customerSkins.emplace_back(skins.back());
    }
    // The designer's skin is inactive and is not in customerSkins, so it can only remain the look
    // when no listed skin is active.
    game::CustomerSkin& designer = MakeSkin("DesignerSkin", obj.transform(), false);
    ai.activeCustomerSkin = &designer;
    Step();
    game::CustomerSkin* want = c.expected < 0 ? &designer : skins[c.expected];
    EXPECT_EQ(ai.activeCustomerSkin.Get(), want);
    EXPECT_EQ(pickupable.animator.Get(), want->animator.Get());
    ASSERT_NE(ai.fsm, nullptr);
  }
}

TEST_F(QueueTest, AnEmptyTileDoesNothingAndGivesNone) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  Step(3);
  EXPECT_TRUE(tile.IsEmpty());
  EXPECT_EQ(tile.GetFirst(), nullptr);
  EXPECT_EQ(tile.Dequeue(), nullptr);
}

TEST_F(QueueTest, AJoiningMemberStopsAtSpacingLosesItsColliderAndIsPunched) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  tile.spacing = 1.7f;
  game::AI& ai = MakeSalonCustomer("Customer", {0, 0, -5});
  Step(2);
  tile.AddToQueue(Target(ai));
  EXPECT_FLOAT_EQ(Agent(ai).stoppingDistance, 1.7f);
  EXPECT_FALSE(ai.GetComponent<Collider>()->enabled());
  EXPECT_EQ(tile.GetFirst(), &Target(ai));
  // The punch is read at 0.1 s, while the scale must be off 1 in either direction, and again at
  // 0.4 s, when it must have settled.
  Advance(0.1);
  EXPECT_GT(std::abs(ai.transform().localScale().x - 1.0f), 1e-3f) << "mid-punch";
  Advance(0.3);
  EXPECT_NEAR(ai.transform().localScale().x, 1.0f, 1e-4f);
}

TEST_F(QueueTest, AMemberRunsAtItsRemainingDistanceToThePowerOfOnePointFive) {
  struct Case {
    float distance;
  };
  // The expected speeds are 8 for 4 units, 3.375 for 2.25 and 1 for 1. The last would pass with
  // any exponent, so the first two pin down the power.
  for (const Case& c : {Case{4.0f}, Case{2.25f}, Case{1.0f}}) {
    SCOPED_TRACE(c.distance);
    Rebuild();
    BuildFloor();
    game::AiTile& tile = MakeTile({0, 0, 0});
    // Spacing becomes the agent's stopping distance on joining; zero keeps it out of the speed
    // rule.
    tile.spacing = 0.0f;
    game::AI& ai = MakeSalonCustomer("Customer", {0, 0, -c.distance});
    Step(2);
    tile.AddToQueue(Target(ai));
    Step();  // no path yet: remaining 0, speed 0, then the path is planned
    EXPECT_FLOAT_EQ(Agent(ai).speed, 0.0f);
    Step();
    EXPECT_NEAR(Agent(ai).speed, std::pow(c.distance, 1.5f), 0.05f * std::pow(c.distance, 1.5f));
  }
}

TEST_F(QueueTest, TheLineFollowsItsHeadLikeAChain) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  game::AI& a = MakeSalonCustomer("A", {0, 0, -4});
  game::AI& b = MakeSalonCustomer("B", {0, 0, -8});
  Step(2);
  tile.AddToQueue(Target(a));
  tile.AddToQueue(Target(b));
  Step(2);
  EXPECT_NEAR(Agent(a).destination().z, 0.0f, 0.05f);
  // Read after the steps, because B's goal is A's current place near z -4, not the tile at 0.
  const float aNow = a.transform().position().z;
  EXPECT_NEAR(Agent(b).destination().z, aNow, 0.1f) << "the second chases where the first stands";
  Advance(3.0);
  EXPECT_LT(glm::distance(a.transform().position(), tile.transform().position()), 2.5f);
  EXPECT_GT(b.transform().position().z, -8.0f + 1.0f);
}

TEST_F(QueueTest, FixedSpeedKeepsItsSpeedInTheLineAndTheDequeuedGetTheirOwnBack) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  tile.useFixedSpeed = true;
  tile.fixedAiSpeed = 3.0f;
  game::AI& ai = MakeSalonCustomer("Customer", {0, 0, -6});
  Step(2);
  tile.AddToQueue(Target(ai));
  // Checked on each frame, since the distance rule would give about 14.7 at 6 units and must not
  // overwrite the fixed 3.
  for (int i = 0; i < 40; ++i) {
    Step();
    ASSERT_FLOAT_EQ(Agent(ai).speed, 3.0f) << "frame " << i;
  }
  EXPECT_EQ(tile.Dequeue(), &Target(ai));
  EXPECT_FLOAT_EQ(Agent(ai).speed, 2.5f);
  EXPECT_TRUE(ai.GetComponent<Collider>()->enabled());
  EXPECT_FLOAT_EQ(ai.GetComponent<CapsuleCollider>()->radius, game::AiTile::kDequeuedRadius);
  // Its wide collider reaches a player at the desk: it is not carried off.
  MakeCarrier();
  Touch(*ai.GetComponent<Collider>());
  EXPECT_FALSE(aiStack->HasItems());
}

TEST_F(QueueTest, ATileNeverTakesAMemberTwiceNorTakesBackOneItLetGo) {
  // The paid customer's collider comes back on (radius 10) inside the tile's own trigger.
  game::PlayerAiTile& tile = MakeTile<game::PlayerAiTile>({0, 0, 0}, /*trigger=*/true);
  game::AI& ai = MakeSalonCustomer("Customer", {0, 0, 0});
  Step(3);
  ASSERT_EQ(tile.tileTargets.size(), 1u) << "walked in through the trigger";
  // Adding a current member by hand must leave the count at one.
  tile.AddToQueue(Target(ai));
  EXPECT_EQ(tile.tileTargets.size(), 1u);
  ASSERT_EQ(tile.Dequeue(), &Target(ai));
  // Gives the re-enabled collider several frames to raise a trigger enter before the line is
  // checked.
  Step(5);
  EXPECT_TRUE(tile.IsEmpty()) << "not re-admitted by the new trigger enter";
  // A direct call is refused too, so the rule holds for both ways into the line.
  tile.AddToQueue(Target(ai));
  EXPECT_TRUE(tile.IsEmpty());
}

// There is no capsule radius to widen here, yet Dequeue must still return the customer and enable
// its collider.
TEST_F(QueueTest, ACustomerWithoutACapsuleIsDequeuedWithItsColliderBackOn) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  game::AI& ai = MakeSalonCustomer("Customer", {0, 0, -3}, /*capsule=*/false);
  Step(2);
  tile.AddToQueue(Target(ai));
  EXPECT_EQ(tile.Dequeue(), &Target(ai));
  EXPECT_TRUE(ai.GetComponent<Collider>()->enabled());
}

TEST_F(QueueTest, ACustomerCarriedAwayLeavesTheLineAndTheNextBecomesHead) {
  MakeCarrier();
  game::AiTile& tile = MakeTile({0, 0, 0});
  game::AI& a = MakeSalonCustomer("A", {0, 0, -3});
  game::AI& b = MakeSalonCustomer("B", {0, 0, -5});
  Step(2);
  tile.AddToQueue(Target(a));
  tile.AddToQueue(Target(b));
  // Joining switched this collider off, so it is turned on again before the touch.
  a.GetComponent<Collider>()->SetEnabled(true);
  Touch(*a.GetComponent<Collider>());
  ASSERT_TRUE(aiStack->HasItems());
  EXPECT_EQ(tile.GetFirst(), &Target(b));
  EXPECT_EQ(tile.tileTargets.size(), 1u);
  Advance(0.5);
  EXPECT_EQ(a.transform().parent(), &aiStack->transform()) << "no tile steers it off the player's back";
}

// The exit takes a customer that has paid once the customer itself stands in its box: a desk
// widens a paid customer's capsule to 10, and taking it at the first touch made it vanish ten
// units before the door. Nothing else is taken, nor a customer that has not paid (one walking in
// from the street passes the same door).
TEST_F(QueueTest, TheExitTakesPaidCustomersStandingInItAndNothingElse) {
  GameObject& exitObj = world().CreateObject("Exit");
  exitObj.transform().SetPosition({10, 0, 0});
  auto& box = exitObj.AddComponent<BoxCollider>();
  box.isTrigger = true;
  // Around x 10 the box reaches 0.5 in x and 1 in z, so (10.2, 0.5) is inside while x 2 is eight
  // units from its centre.
  box.size = {1, 2, 2};
  auto& exit = exitObj.AddComponent<game::AiExit>();
  MakePlayer();
  auto& reach = player->gameObject().AddComponent<SphereCollider>();
  game::Pickupable& towel = MakeItem("Towel", {2, 0, 0});
  struct Case {
    const char* what;
    bool paid;
    Vec3 at;
    bool taken;
  };
  const Case cases[] = {
      {"paid, at the door", true, {10.2f, 0, 0.5f}, true},
      {"paid, its wide collider touching from far off", true, {2, 0, 0}, false},
      {"not paid, at the door", false, {10, 0, 0}, false},
  };
  std::vector<game::AI*> customers;
  for (const Case& c : cases) {
    game::AI& ai = MakeSalonCustomer(c.what, c.at);
    // Marks the customer paid directly, with no desk or line involved.
    if (c.paid) Target(ai).MarkPaid();
    customers.push_back(&ai);
  }
  Step();
  // The player's sphere and the towel's collider belong to no customer, so both objects must stay
  // active.
  exit.OnTriggerEnter(reach);
  exit.OnTriggerEnter(*towel.GetComponent<Collider>());
  // Each customer's touch is delivered by hand, including the far one's, so only paid state and
  // position can decide the outcome.
  for (game::AI* ai : customers) exit.OnTriggerEnter(*ai->GetComponent<Collider>());
  for (game::AI* ai : customers) {
    // Held where the case puts it: the test asks about places, not about walking.
    ai->GetComponent<NavMeshAgent>()->SetEnabled(false);
  }
  // Positions are set again once the agents are off, because the earlier step may have moved the
  // customers.
  for (size_t i = 0; i < std::size(cases); ++i) customers[i]->transform().SetPosition(cases[i].at);
  Step(2);
  EXPECT_TRUE(player->gameObject().activeInHierarchy());
  EXPECT_TRUE(towel.gameObject().activeInHierarchy());
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(!customers[i]->gameObject().activeSelf(), cases[i].taken) << cases[i].what;
  EXPECT_EQ(exit.customersGone, 1);

  // The far one walks in: taken then, and counted once.
  customers[1]->transform().SetPosition({10, 0, -0.5f});
  // The test hands over no second touch for the far customer; standing in the box is what now gets
  // it taken.
  Step(2);
  EXPECT_FALSE(customers[1]->gameObject().activeSelf());
  EXPECT_EQ(exit.customersGone, 2);
}

TEST_F(QueueTest, TheWalkAnimationFollowsTheAgentSpeedUnclamped) {
  game::AI& ai = MakeSalonCustomer("Customer", {0, 0, -6});
  Agent(ai).speed = 6.0f;
  // At 100 units per second squared the agent needs about 0.06 s to reach speed 6, so it is at
  // full pace when sampled.
  Agent(ai).acceleration = 100.0f;
  Step(2);
  Agent(ai).SetDestination({0, 0, 8});
  Advance(1.0);
  auto& anim = *ai.activeCustomerSkin->animator;
  const float v = glm::length(Agent(ai).velocity());
  // Guards the last check: the animator gets velocity divided by 4, so only above 4 would a clamp
  // at 1 show. At 6 the value is 1.5.
  ASSERT_GT(v, 4.0f);
  EXPECT_NEAR(anim.GetFloat("speed"), v / 4.0f, 0.1f);
  EXPECT_GT(anim.GetFloat("speed"), 1.0f);
}

}  // namespace

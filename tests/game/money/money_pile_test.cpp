// The physics pile: bills on designer points, overflow bills that vanish into the pile, and the
// collection that bursts the bills, flies them to the player and credits after a fixed wait.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.hpp"
#include "tests/game/money/money_rig.hpp"

using engine::Vec3;
using game::MoneyPile;
using money_test::MoneyEvents;
using money_test::MoneyRig;
using money_test::Near;

namespace {

MoneyPile::Stats PileStats() {
  MoneyPile::Stats s;
  s.spreadDuration = 0.5f;
  s.shrinkTime = 0.25f;
  s.receiveTime = 0.25f;
  s.receiveInterval = 0.1f;
  s.jumpPower = 1.0f;
  s.minFroce = 3.0f;
  s.maxForce = 5.0f;
  s.torqueForce = 1.0f;
  return s;
}

std::vector<Vec3> RingOfPoints(int count) {
  std::vector<Vec3> points;
  for (int i = 0; i < count; ++i) {
    const float a = glm::radians(360.0f * static_cast<float>(i) / static_cast<float>(count));
    points.push_back({std::cos(a), 0.1f, std::sin(a)});
  }
  return points;
}

void StartAndLayOut(MoneyRig& rig) { rig.t.Step(2); }

TEST(MoneyPile, LaysOutOneBillPerPointAndStopsAtTheLastPoint) {
  MoneyRig rig;
  const Vec3 at{2.0f, 0.0f, -1.0f};
  MoneyPile& pile = rig.AddPile("Pile", PileStats(), 150, RingOfPoints(8), at);  // 15 bills wanted
  ASSERT_EQ(pile.moneyPoints.size(), 8u);
  EXPECT_FALSE(pile.moneyParent->activeSelf()) << "the points are markers and stay hidden";
  rig.t.Step();
  EXPECT_TRUE(pile.moneyStack.empty());
  rig.t.Step();
  ASSERT_EQ(pile.moneyStack.size(), 8u);
  EXPECT_EQ(rig.ActiveBills(), 8);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    engine::Transform& point = pile.moneyParent->transform().GetChild(i);
    EXPECT_EQ(pile.moneyPoints[i].Get(), &point.gameObject());
    EXPECT_TRUE(Near(pile.moneyStack[i]->transform().position(), point.position()));
    EXPECT_LT(engine::Angle(pile.moneyStack[i]->transform().rotation(), point.rotation()), 0.1f);
  }
  EXPECT_EQ(pile.GetMoneyPoint(), nullptr);
  EXPECT_EQ(pile.money, 150);
}

TEST(MoneyPile, BillsWithoutAFreePointVanishIntoThePileButTheMoneyCountsInFull) {
  MoneyRig rig;
  MoneyPile& pile = rig.AddPile("Pile", PileStats(), 70, RingOfPoints(8));  // one point left
  StartAndLayOut(rig);
  ASSERT_EQ(pile.moneyStack.size(), 7u);
  engine::Transform& lastPoint = pile.moneyParent->transform().GetChild(7);
  const Vec3 source{0.0f, 1.0f, 5.0f};
  pile.ReceiveMoney(source, 3, 40);  // 3 x 0.1 s + 0.25 s
  ASSERT_EQ(pile.moneyStack.size(), 8u);
  engine::GameObject* landing = pile.moneyStack.back().Get();
  EXPECT_LT(engine::Angle(landing->transform().rotation(), lastPoint.rotation()), 0.1f) << "turned at once";
  rig.t.Advance(0.125);
  EXPECT_EQ(pile.moneyStack.size(), 8u);
  ASSERT_EQ(rig.ActiveBills(), 9);  // the second bill flies but is not on the pile
  rig.t.Advance(0.5);               // every jump is over
  EXPECT_TRUE(Near(landing->transform().position(), lastPoint.position()));
  EXPECT_EQ(rig.ActiveBills(), 8);
  EXPECT_EQ(pile.money, 110);
}

TEST(MoneyPile, PaymentMoneyCountsOnlyAfterTheClosingWait) {
  MoneyRig rig;
  MoneyPile& pile = rig.AddPile("Pile", PileStats(), 0, RingOfPoints(8));
  StartAndLayOut(rig);
  pile.ReceiveMoney({0, 1, 5}, 3, 40);  // done at 0.55 s
  rig.t.Advance(0.5);
  EXPECT_EQ(pile.money, 0);
  rig.t.Advance(0.0625);
  EXPECT_EQ(pile.money, 40);
}

class MoneyPileCollect : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.PlacePlayer({6.0f, 0.0f, 0.0f});
    rig.t.Step();
  }
  MoneyRig rig{nullptr, 100};
};

TEST_F(MoneyPileCollect, BillsBurstWithPhysicsThenFlyToThePlayerAndTheCreditFollowsHalfASecondLater) {
  MoneyPile& pile = rig.AddPile("Pile", PileStats(), 40, RingOfPoints(4), {0.0f, 0.5f, 0.0f});
  StartAndLayOut(rig);
  ASSERT_EQ(pile.moneyStack.size(), 4u);
  std::vector<engine::GameObject*> bills;
  for (auto& b : pile.moneyStack) bills.push_back(b.Get());
  MoneyEvents events;

  pile.Collect();
  EXPECT_EQ(pile.money, 0);
  engine::GameObject* blast = rig.ActiveEffect("moneyBlast");
  ASSERT_NE(blast, nullptr);
  EXPECT_TRUE(Near(blast->transform().position(), Vec3(0.0f, 0.3f, 0.0f)));
  for (engine::GameObject* bill : bills) ASSERT_NE(bill->GetComponent<engine::Rigidbody>(), nullptr);

  rig.t.Step(2);
  for (engine::GameObject* bill : bills) {
    const engine::Rigidbody* body = bill->GetComponent<engine::Rigidbody>();
    const Vec3 v = body->velocity();
    const Vec3 outward = bill->transform().position() - Vec3(0.0f, 0.0f, 0.0f);
    EXPECT_GT(v.y, 0.0f) << "the burst comes from below and lifts";
    EXPECT_GT(v.x * outward.x + v.z * outward.z, 0.0f) << "the burst pushes away from the middle";
    EXPECT_GT(glm::length(body->angularVelocity()), 0.0f) << "each bill spins";
  }

  rig.t.Advance(0.5);  // the spread is over: bodies gone, bills chasing the money point
  for (engine::GameObject* bill : bills) {
    EXPECT_EQ(bill->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_TRUE(bill->activeSelf());
  }
  EXPECT_TRUE(events.changes.empty());
  rig.t.Advance(0.3);  // the flight (0.25 s) is over
  for (engine::GameObject* bill : bills) {
    EXPECT_FALSE(bill->activeSelf());
    EXPECT_TRUE(Near(bill->transform().position(), rig.moneyPoint->transform().position()));
  }
  EXPECT_TRUE(events.changes.empty());
  EXPECT_EQ(pile.moneyStack.size(), 4u) << "the bills stay on the pile until the credit";
  rig.t.Advance(0.2);  // 0.5 s after the release
  EXPECT_EQ(events.changes, std::vector<int>{40});
  EXPECT_EQ(rig.bank->stats.money, 140);
  EXPECT_EQ(rig.popUpText->text, "+40");
  EXPECT_TRUE(pile.moneyStack.empty());
  engine::GameObject* sparkle = rig.ActiveEffect("moneyCollect");
  ASSERT_NE(sparkle, nullptr);
  EXPECT_EQ(sparkle->transform().parent(), &rig.player->transform());
  EXPECT_EQ(rig.audio().PlayCount(money_test::kPickUpClip), 0) << "a pile makes no pick-up sound";
}

// The spin bound works whichever sign the designer gives it: each bill gets its own random spin
// with components of both signs.
class MoneyPileSpin : public MoneyPileCollect, public ::testing::WithParamInterface<float> {};

TEST_P(MoneyPileSpin, EveryBillSpinsItsOwnWayWhateverTheSignOfTheBound) {
  MoneyPile::Stats stats = PileStats();
  stats.torqueForce = GetParam();
  MoneyPile& pile = rig.AddPile("Pile", stats, 60, RingOfPoints(6));
  StartAndLayOut(rig);
  ASSERT_EQ(pile.moneyStack.size(), 6u);
  pile.Collect();
  std::vector<Vec3> spins;
  for (auto& bill : pile.moneyStack)
    spins.push_back(bill->GetComponent<engine::Rigidbody>()->angularVelocity());
  bool positive = false, negative = false, distinct = false;
  for (const Vec3& w : spins) {
    for (int axis = 0; axis < 3; ++axis) {
      positive |= w[axis] > 0.0f;
      negative |= w[axis] < 0.0f;
    }
    distinct |= glm::length(w - spins.front()) > 1e-3f;
  }
  EXPECT_TRUE(positive && negative) << "spins drawn from one side of the range only";
  EXPECT_TRUE(distinct) << "every bill got the same spin";
}

INSTANTIATE_TEST_SUITE_P(Bounds, MoneyPileSpin, ::testing::Values(1.0f, -1.0f), [](const auto& info) {
  return info.param > 0 ? std::string("Positive") : std::string("Negative");
});

TEST_F(MoneyPileCollect, ALongFlightIsStillUnderWayWhenTheMoneyIsCredited) {
  MoneyPile::Stats stats = PileStats();
  stats.shrinkTime = 0.8f;
  MoneyPile& pile = rig.AddPile("Pile", stats, 30, RingOfPoints(4));
  StartAndLayOut(rig);
  engine::GameObject* bill = pile.moneyStack.front().Get();
  pile.Collect();
  rig.t.Advance(1.0125);  // 0.5 s spread + 0.5 s
  EXPECT_EQ(rig.bank->stats.money, 130);
  EXPECT_TRUE(rig.popUp->gameObject().activeSelf());
  EXPECT_TRUE(bill->activeSelf()) << "still flying";
  rig.t.Advance(0.4);
  EXPECT_FALSE(bill->activeSelf());
}

TEST_F(MoneyPileCollect, MoneyWithoutBillsStillWaitsTheWholeCollection) {
  MoneyPile& pile = rig.AddPile("Pile", PileStats(), 5, RingOfPoints(4), {-2.0f, 0.0f, 3.0f});
  StartAndLayOut(rig);
  ASSERT_TRUE(pile.moneyStack.empty());
  pile.Collect();
  engine::GameObject* blast = rig.ActiveEffect("moneyBlast");
  ASSERT_NE(blast, nullptr);
  EXPECT_TRUE(Near(blast->transform().position(), Vec3(-2.0f, 0.3f, 3.0f)));  // the pile's money parent
  rig.t.Advance(0.975);
  EXPECT_EQ(rig.bank->stats.money, 100);
  rig.t.Advance(0.05);
  EXPECT_EQ(rig.bank->stats.money, 105);
}

// Bills that land during the burst go with it; bills that land after the release stay for the
// next collection, and every payment's money waits for the collection after its own end.
TEST_F(MoneyPileCollect, PaymentsDuringACollectionWaitForTheNextOne) {
  MoneyPile& pile = rig.AddPile("Pile", PileStats(), 20, RingOfPoints(6));
  StartAndLayOut(rig);
  pile.Collect();
  rig.t.Advance(0.1);
  pile.ReceiveMoney({0, 1, 5}, 1, 30);  // lands in the spread
  rig.t.Advance(0.5);                   // 0.6 s: released
  ASSERT_EQ(pile.moneyStack.size(), 3u);
  pile.ReceiveMoney({0, 1, 5}, 1, 50);  // after the release
  engine::GameObject* late = pile.moneyStack.back().Get();
  rig.t.Advance(0.5);  // 1.1 s: credited
  EXPECT_EQ(rig.bank->stats.money, 120);
  ASSERT_EQ(pile.moneyStack.size(), 1u);
  EXPECT_EQ(pile.moneyStack[0].Get(), late);
  EXPECT_TRUE(late->activeSelf());
  EXPECT_EQ(pile.money, 80);
  pile.Collect();
  rig.t.Advance(1.1);
  EXPECT_EQ(rig.bank->stats.money, 200);
  EXPECT_FALSE(late->activeSelf());
  EXPECT_EQ(rig.ActiveBills(), 0);
}

// Re-entering while the bills of the last collection are still on their way to the player starts
// a second collection: the bills already flying keep flying and go back to the pool, none is left
// lying about with a body on it.
TEST_F(MoneyPileCollect, ASecondCollectionLeavesTheBillsOfTheFirstOnTheirWay) {
  MoneyPile& pile = rig.AddPile("Pile", PileStats(), 20, RingOfPoints(6));
  StartAndLayOut(rig);
  pile.Collect();
  rig.t.Advance(0.1);
  pile.ReceiveMoney({0, 1, 5}, 1, 30);  // lands in the spread, its money counts at 0.45 s
  rig.t.Advance(0.5);                   // 0.6 s: three bills are flying to the player
  ASSERT_EQ(pile.money, 30);
  pile.Collect();
  rig.t.Advance(1.5);  // both collections are over
  EXPECT_EQ(rig.bank->stats.money, 150);
  EXPECT_TRUE(pile.moneyStack.empty());
  EXPECT_EQ(rig.ActiveBills(), 0);
  for (engine::GameObject* bill : rig.Bills()) EXPECT_EQ(bill->GetComponent<engine::Rigidbody>(), nullptr);
}

}  // namespace

// A bill that lands while a collection waits for its credit goes on the first point, and after
// the credit every later bill finds a point of its own: list and points stay in step.
TEST_F(MoneyPileCollect, ABillLandingInTheCreditWaitKeepsTheListAndThePointsInStep) {
  MoneyPile& pile = rig.AddPile("Pile", PileStats(), 20, RingOfPoints(4));
  StartAndLayOut(rig);
  ASSERT_EQ(pile.moneyStack.size(), 2u);
  pile.Collect();
  rig.t.Advance(0.6);                   // released at 0.5 s, credited at 1.0 s
  pile.ReceiveMoney({0, 1, 5}, 1, 10);  // lands in the credit wait
  rig.t.Advance(0.6);                   // credited, landed
  ASSERT_EQ(rig.bank->stats.money, 120);
  ASSERT_EQ(pile.moneyStack.size(), 1u);
  pile.ReceiveMoney({0, 1, 5}, 3, 30);
  rig.t.Advance(1.0);
  ASSERT_EQ(pile.moneyStack.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Vec3 point = pile.moneyParent->transform().GetChild(i).position();
    int on = 0;
    for (auto& bill : pile.moneyStack) on += Near(bill->transform().position(), point) ? 1 : 0;
    EXPECT_EQ(on, 1) << "bills on point " << i;
    EXPECT_TRUE(Near(pile.moneyStack[i]->transform().position(), point)) << "list entry and point differ";
  }
  EXPECT_EQ(pile.GetMoneyPoint(), nullptr);
}

// The salon's own timing: the bills reach the player (0.4 s) before the credit (0.5 s), go back
// to the pool and may come straight out again for a payment into this very pile. Such a bill is
// a new arrival and stays when the collection that flew it is credited.
TEST_F(MoneyPileCollect, ABillBackFromTheFlightAndPaidInAgainStaysOnThePile) {
  MoneyPile::Stats stats = PileStats();
  stats.shrinkTime = 0.2f;
  MoneyPile& pile = rig.AddPile("Pile", stats, 10, RingOfPoints(4));
  StartAndLayOut(rig);
  // A pool of that one bill, so the payment below gets exactly it back.
  engine::GameObject* only = pile.moneyStack[0].Get();
  auto& queue = rig.pooler->poolDictionary["money"];
  queue.clear();
  queue.emplace_back(only);
  pile.Collect();
  rig.t.Advance(0.8);  // released at 0.5 s, home at 0.7 s
  ASSERT_FALSE(only->activeSelf());
  pile.ReceiveMoney({0, 1, 5}, 1, 10);
  rig.t.Advance(0.5);  // credited at 1.0 s
  ASSERT_EQ(pile.moneyStack.size(), 1u);
  engine::GameObject* lying = pile.moneyStack[0].Get();
  EXPECT_TRUE(lying->activeSelf());
  EXPECT_TRUE(Near(lying->transform().position(), pile.moneyParent->transform().GetChild(0).position()));
  pile.Collect();
  rig.t.Advance(1.2);
  EXPECT_EQ(rig.bank->stats.money, 120);
  EXPECT_EQ(rig.ActiveBills(), 0) << "a bill was left lying on the pile";
}

namespace {

// A stack or pile taken out of the scene gives its bills back to the pool, wherever they are in
// their use; nobody else would ever switch them off.
enum class GoneWhile { GridLyingAndLanding, PileBursting, PileFlyingHome };

class MoneyStackGone : public MoneyPileCollect, public ::testing::WithParamInterface<GoneWhile> {};

TEST_P(MoneyStackGone, HandsBackEveryBillItHolds) {
  engine::GameObject* gone = nullptr;
  switch (GetParam()) {
    case GoneWhile::GridLyingAndLanding: {
      game::MoneyStackerBasic::Stats s;
      s.sizeX = 2;
      s.sizeZ = 2;
      s.itemSpacing = {0.5f, 0.1f, 0.5f};
      s.receiveDuration = 0.4f;
      s.receiveInterval = 0.05f;
      game::MoneyStackerBasic& stack = rig.AddStack("Stack", s, 40, {-4, 0, 0});
      StartAndLayOut(rig);
      stack.ReceiveMoney({0, 1, 5}, 3, 30);
      rig.t.Advance(0.2);
      ASSERT_EQ(stack.moneyStack.size(), 7u);
      gone = &stack.gameObject();
      break;
    }
    case GoneWhile::PileBursting:
    case GoneWhile::PileFlyingHome: {
      MoneyPile& pile = rig.AddPile("Pile", PileStats(), 40, RingOfPoints(6));
      StartAndLayOut(rig);
      pile.Collect();
      rig.t.Advance(GetParam() == GoneWhile::PileBursting ? 0.2 : 0.6);
      gone = &pile.gameObject();
      break;
    }
  }
  ASSERT_GT(rig.ActiveBills(), 0);
  rig.world().Destroy(*gone);
  rig.t.Advance(1.0);
  EXPECT_EQ(rig.ActiveBills(), 0);
  for (engine::GameObject* bill : rig.Bills()) EXPECT_EQ(bill->GetComponent<engine::Rigidbody>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Moments, MoneyStackGone,
                         ::testing::Values(GoneWhile::GridLyingAndLanding, GoneWhile::PileBursting,
                                           GoneWhile::PileFlyingHome));

// A bill that has flown home from a pile may already lie on another stack when the pile goes in
// its credit wait: it stays there.
TEST_F(MoneyPileCollect, APileGoneInItsCreditWaitLeavesABillReusedElsewhere) {
  MoneyPile::Stats stats = PileStats();
  stats.shrinkTime = 0.2f;
  MoneyPile& pile = rig.AddPile("Pile", stats, 10, RingOfPoints(4));
  game::MoneyStackerBasic::Stats s;
  s.receiveDuration = 0.1f;
  game::MoneyStackerBasic& stack = rig.AddStack("Stack", s, 0, {-4, 0, 0});
  StartAndLayOut(rig);
  engine::GameObject* only = pile.moneyStack[0].Get();
  auto& queue = rig.pooler->poolDictionary["money"];
  queue.clear();
  queue.emplace_back(only);
  pile.Collect();
  rig.t.Advance(0.8);  // released at 0.5 s, home at 0.7 s, credit at 1.0 s
  ASSERT_FALSE(only->activeSelf());
  stack.ReceiveMoney({0, 1, 5}, 1, 10);
  ASSERT_EQ(stack.moneyStack.size(), 1u);
  ASSERT_EQ(stack.moneyStack[0].Get(), only);
  rig.world().Destroy(pile.gameObject());
  rig.t.Advance(0.5);
  EXPECT_TRUE(only->activeSelf()) << "the pile took back a bill lying on the stack";
}

}  // namespace

namespace {

// The scene ends (pile first, then the pool, in one frame) while bills burst with their bodies:
// everything goes, nothing is touched after it has gone.
TEST_F(MoneyPileCollect, ThePileAndThePoolGoingInOneFrameMidBurstFreeCleanly) {
  MoneyPile& pile = rig.AddPile("Pile", PileStats(), 40, RingOfPoints(6));
  StartAndLayOut(rig);
  pile.Collect();
  rig.t.Advance(0.1);
  ASSERT_NE(pile.moneyStack.back()->GetComponent<engine::Rigidbody>(), nullptr);
  std::vector<engine::Ref<engine::GameObject>> bills;
  for (engine::GameObject* bill : rig.Bills()) bills.emplace_back(bill);
  rig.world().Destroy(pile.gameObject());
  rig.world().Destroy(rig.pooler->gameObject());
  rig.t.Step(2);
  for (const auto& bill : bills) EXPECT_FALSE(bill);
}

}  // namespace

namespace {

// A pile without its money parent is named in one error and still takes payments in full; the
// bills it cannot lay anywhere go back to the pool.
TEST_F(MoneyPileCollect, APileWithNoMoneyParentIsNamedAndStillCountsItsMoney) {
  money_test::CapturedErrors log;
  engine::GameObject& go = rig.world().CreateObject("Tips");
  go.SetActive(false);
  MoneyPile& pile = go.AddComponent<MoneyPile>();
  pile.stats = PileStats();
  pile.money = 30;
  go.SetActive(true);
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("Tips"), std::string::npos) << log.errors()[0];
  EXPECT_NE(log.errors()[0].find("moneyParent"), std::string::npos) << log.errors()[0];
  StartAndLayOut(rig);
  pile.ReceiveMoney({0, 1, 5}, 2, 40);
  rig.t.Advance(1.0);
  EXPECT_EQ(pile.money, 70);
  EXPECT_EQ(rig.ActiveBills(), 0);
  pile.Collect();
  rig.t.Advance(1.0);
  EXPECT_EQ(rig.bank->stats.money, 170);
}

}  // namespace

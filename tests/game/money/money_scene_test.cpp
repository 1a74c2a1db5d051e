// The money road through a headless scene: a worker's payment flies pooled bills into a stack, the
// player walks over it and the balance is credited once with its effects; a pile bursts with
// physics; balances and stacks survive a restart; steady play clones nothing.
#include <gtest/gtest.h>

#include "engine/fx/haptics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "tests/game/money/money_rig.hpp"

using engine::Vec3;
using game::MoneyPile;
using game::MoneyStacker;
using game::MoneyStackerBasic;
using money_test::MoneyEvents;
using money_test::MoneyRig;
using money_test::Near;

namespace {

// A wash station as a designer lays it out: the worker, the stack beside it with its trigger, its
// grid anchor and full label, and a pile on five points.
const char* kStationScene = R"({"objects": [
  {"name": "Worker", "position": [4, 0, 0]},
  {"name": "WashStack", "position": [0, 0, 0], "components": [
    {"type": "BoxCollider", "isTrigger": true, "size": [3, 1, 3], "center": [0, 0.5, -1]},
    {"type": "MoneyStackerBasic", "money": 0, "startPoint": "WashStack/Start", "fullTxt": "WashStack/Full",
     "stats": {"hasCapacity": true, "maxHeight": 5, "spreadDuration": 0, "shrinkDuration": 0,
               "receiveDuration": 0.3, "receiveInterval": 0.05, "jumpPower": 1.5, "sizeX": 2, "sizeZ": 2,
               "itemSpacing": [0.6, 0.1, 0.4], "minFroce": 0, "maxForce": 0, "torqueForce": 0}}],
   "children": [{"name": "Start", "position": [0, 0, 0]}, {"name": "Full", "active": false}]},
  {"name": "TipPile", "position": [0, 0, 8], "components": [
    {"type": "SphereCollider", "isTrigger": true, "radius": 1.5},
    {"type": "MoneyPile", "money": 50, "moneyParent": "TipPile/Points",
     "stats": {"spreadDuration": 0.4, "shrinkTime": 0.3, "receiveTime": 0.3, "receiveInterval": 0.05,
               "jumpPower": 1, "minFroce": 2, "maxForce": 4, "torqueForce": 0.5}}],
   "children": [{"name": "Points", "children": [
     {"name": "P0", "position": [0.5, 0.05, 0]}, {"name": "P1", "position": [-0.5, 0.05, 0]},
     {"name": "P2", "position": [0, 0.05, 0.5]}, {"name": "P3", "position": [0, 0.05, -0.5]},
     {"name": "P4", "position": [0, 0.1, 0], "rotation": [0, 45, 0]}]}]}
]})";

class MoneyScene : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.t.LoadScene(kStationScene);
    stack = rig.world().Find("WashStack")->GetComponent<MoneyStackerBasic>();
    pile = rig.world().Find("TipPile")->GetComponent<MoneyPile>();
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(pile, nullptr);
    rig.t.Step(2);
  }
  // What the worker's service-start event does: pays from above the worker.
  void WorkerPays(int meshPerPay, int moneyPerPay) {
    stack->ReceiveMoney(rig.world().Find("Worker")->transform().position() + Vec3(0, 1, 0), meshPerPay,
                        moneyPerPay);
  }

  MoneyRig rig{nullptr, 0};
  MoneyStackerBasic* stack = nullptr;
  MoneyPile* pile = nullptr;
};

TEST_F(MoneyScene, AWorkersPaymentFliesPooledBillsAndWalkingOverTheStackCreditsItOnce) {
  ASSERT_EQ(pile->moneyStack.size(), 5u);
  const uint64_t clonesBefore = rig.world().instantiateCount();
  WorkerPays(4, 60);
  ASSERT_EQ(stack->moneyStack.size(), 1u);
  engine::GameObject* first = stack->moneyStack[0].Get();
  EXPECT_EQ(first->name, "MoneyBill");
  EXPECT_EQ(first->transform().parent(), &rig.pooler->transform());
  EXPECT_TRUE(Near(first->transform().position(), Vec3(4, 1, 0)));
  rig.t.Advance(0.5);  // 4 x 0.05 s + 0.3 s
  EXPECT_EQ(stack->money, 60);
  rig.t.Advance(MoneyStacker::kBounceTime);  // and the last bill's hop on landing
  const Vec3 slots[] = {{-0.3f, 0, 0}, {0.3f, 0, 0}, {-0.3f, 0, -0.4f}, {0.3f, 0, -0.4f}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(stack->moneyStack[i]->transform().position(), slots[i])) << i;
  EXPECT_EQ(rig.world().instantiateCount(), clonesBefore) << "bills come from the pool";

  MoneyEvents events;
  engine::Haptics& haptics = rig.t->Service<engine::Haptics>();
  haptics.ClearRecorded();
  rig.audio().ClearRecorded();
  rig.PlacePlayer({0, 0, -0.5f});
  rig.t.Step();
  EXPECT_EQ(events.changes, std::vector<int>{60});
  EXPECT_EQ(rig.bank->stats.money, 60);
  EXPECT_EQ(rig.moneyText->text, "60");
  EXPECT_EQ(rig.popUpText->text, "+60");
  EXPECT_TRUE(rig.popUp->gameObject().activeSelf());
  EXPECT_EQ(rig.ActiveBills(), 9) << "the pile's bills, and the stack's on their way to the player";
  EXPECT_EQ(rig.audio().PlayCount(money_test::kPickUpClip), 1);
  EXPECT_EQ(rig.audio().PlayCount("whoosh"), 1) << "the moneyBlast effect played";
  EXPECT_EQ(rig.audio().PlayCount("cash"), 1) << "the moneyCollect effect played";
  ASSERT_EQ(haptics.recordedVibrations().size(), 1u);
  engine::GameObject* sparkle = rig.ActiveEffect("moneyCollect");
  ASSERT_NE(sparkle, nullptr);
  EXPECT_EQ(sparkle->transform().parent(), &rig.player->transform());
  rig.t.Advance(MoneyStacker::kCollectWave + MoneyStacker::kCollectFlight + 0.05);
  EXPECT_EQ(rig.ActiveBills(), 5) << "only the pile's bills are still out";

  // A payment landing while the player still stands on the mat is taken as it lands, once.
  WorkerPays(2, 30);
  rig.t.Advance(0.5);
  EXPECT_EQ(stack->money, 0);
  EXPECT_EQ(events.changes, (std::vector<int>{60, 30}));
  EXPECT_EQ(rig.audio().PlayCount(money_test::kPickUpClip), 2);
  // Gone from the mat, the next payment waits for the next entry.
  rig.PlacePlayer(money_test::kPlayerAway);
  rig.t.Step();
  WorkerPays(2, 20);
  rig.t.Advance(0.5);
  EXPECT_EQ(stack->money, 20);
  rig.PlacePlayer({0, 0, -0.5f});
  rig.t.Step();
  EXPECT_EQ(events.changes, (std::vector<int>{60, 30, 20}));
}

TEST_F(MoneyScene, OnlyThePlayerCollectsAndAnEmptyStackDoesNothing) {
  MoneyEvents events;
  rig.PlacePlayer({0, 0, -0.5f});  // nothing in it yet
  rig.t.Step();
  EXPECT_TRUE(events.changes.empty());
  EXPECT_EQ(rig.ActiveEffects("moneyBlast"), 0);
  EXPECT_EQ(rig.audio().PlayCount(money_test::kPickUpClip), 0);
  EXPECT_FALSE(rig.popUp->gameObject().activeSelf());
  rig.PlacePlayer(money_test::kPlayerAway);
  rig.t.Step();

  WorkerPays(2, 20);
  rig.t.Advance(0.5);
  engine::GameObject& customer = rig.world().CreateObject("Customer");
  customer.transform().SetPosition({0, 0, -0.5f});
  customer.AddComponent<engine::CharacterController>().center = {0, 1, 0};
  rig.t.Step(2);
  EXPECT_TRUE(events.changes.empty()) << "a customer walking through takes nothing";
  EXPECT_EQ(stack->money, 20);
}

TEST_F(MoneyScene, APileBurstsWithPhysicsAndItsBillsFlyToThePlayer) {
  std::vector<engine::GameObject*> bills;
  for (auto& b : pile->moneyStack) bills.push_back(b.Get());
  ASSERT_EQ(bills.size(), 5u);
  const Vec3 startPosition = bills[0]->transform().position();
  MoneyEvents events;
  rig.PlacePlayer({1.2f, 0, 8});
  rig.t.Step();
  for (engine::GameObject* bill : bills) EXPECT_NE(bill->GetComponent<engine::Rigidbody>(), nullptr);
  rig.t.Step(8);
  EXPECT_GT(glm::distance(bills[0]->transform().position(), startPosition), 0.05f)
      << "the bodies move the bills";
  // The player walks on while the bills are in the air; they follow its money point.
  rig.PlacePlayer({3, 0, 8});
  rig.t.Advance(0.4 + 0.35);
  for (engine::GameObject* bill : bills) {
    EXPECT_FALSE(bill->activeSelf());
    EXPECT_EQ(bill->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_TRUE(Near(bill->transform().position(), Vec3(3, 1.5f, 8)));
  }
  EXPECT_TRUE(events.changes.empty());
  rig.t.Advance(0.2);
  EXPECT_EQ(events.changes, std::vector<int>{50});
  EXPECT_EQ(rig.popUpText->text, "+50");
  EXPECT_EQ(rig.audio().PlayCount(money_test::kPickUpClip), 0);
}

// Two runs of the game on one store: the first plays and loses focus (the save), the second
// starts from what was saved.
TEST(MoneySaveLoad, BalanceAndStackMoneyComeBackAndBillsAreLaidOutOneFrameAfterStart) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  ASSERT_NE(store, nullptr);
  {
    MoneyRig first(store.get(), 0);
    first.t.LoadScene(kStationScene);
    first.world().CreateObject("SaveLoadHandler").AddComponent<game::SaveLoadHandler>();
    first.t.Step(2);
    auto* stack = first.world().Find("WashStack")->GetComponent<MoneyStackerBasic>();
    stack->ReceiveMoney({4, 1, 0}, 3, 230);
    first.t.Advance(0.5);
    first.bank->UpdateMoney(75);
    first.world().PostFocus(false);
    first.t.Step();
  }
  EXPECT_EQ(store->GetInt("intmoney", -1), 75);
  EXPECT_EQ(store->GetInt("intWashStackmoney", -1), 230);
  EXPECT_EQ(store->GetInt("intTipPilemoney", -1), 50);

  store->SetInt("intTipPilemoney", 30);  // as if the pile had been paid less
  MoneyRig second(store.get(), 0);
  second.t.LoadScene(kStationScene);
  second.world().CreateObject("SaveLoadHandler").AddComponent<game::SaveLoadHandler>();
  auto* stack = second.world().Find("WashStack")->GetComponent<MoneyStackerBasic>();
  auto* pile = second.world().Find("TipPile")->GetComponent<MoneyPile>();
  second.t.Step();
  EXPECT_EQ(second.bank->stats.money, 75);
  EXPECT_EQ(second.moneyText->text, "75");
  EXPECT_EQ(stack->money, 230);
  EXPECT_EQ(pile->money, 30);
  EXPECT_TRUE(stack->moneyStack.empty());
  second.t.Step();
  EXPECT_EQ(stack->moneyStack.size(), 23u) << "capacity does not limit the lay-out: 230 money shows 23 bills";
  EXPECT_EQ(pile->moneyStack.size(), 3u);
  EXPECT_FALSE(stack->fullTxt->activeSelf());
}

// Once warm, payments and collections only reuse pooled bills. (The pool hands out its head only,
// so a bill left lying on a stack makes it grow by one clone each time its queue comes round;
// steady play here leaves no bill lying longer than a cycle.)
TEST(MoneySteadyPlay, AThousandPaymentsAndCollectionsCloneNothing) {
  MoneyRig rig(nullptr, 0);
  rig.t.LoadScene(kStationScene);
  auto* stack = rig.world().Find("WashStack")->GetComponent<MoneyStackerBasic>();
  auto* pile = rig.world().Find("TipPile")->GetComponent<MoneyPile>();
  rig.t.Step(2);
  auto visit = [&](Vec3 where, double stay) {
    rig.PlacePlayer(where);
    rig.t.Step();
    rig.PlacePlayer(money_test::kPlayerAway);
    rig.t.Advance(stay);
  };
  auto cycle = [&] {
    stack->ReceiveMoney({4, 1, 0}, 6, 40);
    pile->ReceiveMoney({4, 1, 8}, 4, 10);
    rig.t.Advance(0.625);
    visit({0, 0, -0.5f}, 0.0125);
    visit({1.2f, 0, 8}, 1.0);  // the pile's burst, flight and credit
  };
  visit({1.2f, 0, 8}, 1.0);  // warm-up: the pile's start bills go
  cycle();
  const int balance = rig.bank->stats.money;
  const uint64_t clones = rig.world().instantiateCount();
  const size_t objects = rig.world().objectCount();
  for (int i = 0; i < 1000; ++i) cycle();
  EXPECT_EQ(rig.world().instantiateCount() - clones, 0u);
  EXPECT_EQ(rig.world().objectCount(), objects);
  EXPECT_EQ(rig.bank->stats.money - balance, 50 * 1000);
  EXPECT_EQ(rig.ActiveBills(), 0);
}

// A money stack that appears only once something is built (its parent switched on later) is loaded
// when it appears, lays out what it had saved, and is saved from then on under its own key.
TEST(MoneySaveLoad, AStackThatAppearsLaterIsLoadedThenAndSavedAfterwards) {
  MoneyRig rig(nullptr, 0);
  rig.t.store().SetInt("intYardStackmoney", 70);
  rig.t.LoadScene(R"({"objects": [{"name": "Yard", "active": false, "children": [
    {"name": "YardStack", "components": [
      {"type": "MoneyStackerBasic", "money": 10,
       "stats": {"receiveDuration": 0.3, "sizeX": 2, "sizeZ": 2, "itemSpacing": [0.6, 0.1, 0.4]}}]}]}]})");
  rig.world().CreateObject("SaveLoadHandler").AddComponent<game::SaveLoadHandler>();
  auto* stack = rig.world().Find("Yard/YardStack")->GetComponent<MoneyStackerBasic>();
  rig.t.Step(10);
  EXPECT_EQ(stack->money, 10) << "loaded while hidden";
  rig.world().PostFocus(false);
  rig.t.Step();
  EXPECT_EQ(rig.t.store().GetInt("intYardStackmoney", -1), 70) << "saved before it ever appeared";

  rig.world().Find("Yard")->SetActive(true);
  rig.t.Step(2);
  EXPECT_EQ(stack->money, 70);
  EXPECT_EQ(stack->moneyStack.size(), 7u) << "laid out from the loaded money";
  stack->ReceiveMoney({4, 1, 0}, 1, 25);
  rig.t.Advance(0.5);
  rig.world().PostFocus(false);
  rig.t.Step();
  EXPECT_EQ(rig.t.store().GetInt("intYardStackmoney", -1), 95);
}

// A bill that was last parented to the player (items exchanged for money end there) and given back
// to the pool is laid on a stack like any other: it stays put when the player walks off.
TEST_F(MoneyScene, ABillLastHeldByThePlayerStaysOnTheStackItIsLaidOn) {
  for (engine::GameObject* bill : rig.Bills()) {
    bill->transform().SetParent(&rig.player->transform());
    bill->SetActive(false);
  }
  WorkerPays(3, 30);
  rig.t.Advance(0.6);
  ASSERT_EQ(stack->moneyStack.size(), 3u);
  std::vector<Vec3> laid;
  for (auto& bill : stack->moneyStack) laid.push_back(bill->transform().position());
  rig.PlacePlayer({-20, 0, -20});
  rig.t.Step(2);
  for (size_t i = 0; i < laid.size(); ++i)
    EXPECT_TRUE(Near(stack->moneyStack[i]->transform().position(), laid[i]))
        << "bill " << i << " followed the player";
}

}  // namespace

// A station whose building is hidden in the very frame its stacks started (a site that loads as
// not built yet hides it from the save handler's start hook, in no fixed order with theirs): once
// the building shows, its stacks lay out the bills of the money they hold, once.
TEST(MoneySaveLoad, StacksHiddenBeforeTheirLayOutLayItOutWhenTheyShowAgain) {
  MoneyRig rig(nullptr, 0);
  MoneyStackerBasic::Stats grid;
  grid.sizeX = 2;
  grid.sizeZ = 2;
  grid.itemSpacing = {0.5f, 0.1f, 0.5f};
  MoneyStackerBasic& stack = rig.AddStack("Stack", grid, 40, {-4, 0, 0});
  MoneyPile& pile =
      rig.AddPile("Pile", MoneyPile::Stats{}, 30, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {4, 0, 0});
  engine::GameObject& building = rig.world().CreateObject("Building");
  stack.transform().SetParent(&building.transform());
  pile.transform().SetParent(&building.transform());
  rig.t.Step();  // start hooks: the lay-out waits a frame
  building.SetActive(false);
  rig.t.Step(3);
  building.SetActive(true);
  rig.t.Step(2);
  EXPECT_EQ(stack.moneyStack.size(), 4u);
  EXPECT_EQ(pile.moneyStack.size(), 3u);
  building.SetActive(false);  // hidden and shown again after the lay-out: nothing more
  rig.t.Step();
  building.SetActive(true);
  stack.SetEnabled(false);
  stack.SetEnabled(true);
  rig.t.Step(3);
  EXPECT_EQ(stack.moneyStack.size(), 4u);
  EXPECT_EQ(pile.moneyStack.size(), 3u);
  EXPECT_EQ(rig.ActiveBills(), 7);
}

// Money paid into a stack before it was ever shown (a payer wired to a stack in a building not
// built yet) is added to what the stack had saved when it shows, not overwritten by it.
TEST(MoneySaveLoad, MoneyPaidIntoAStackBeforeItFirstShowsIsKeptWhenItLoads) {
  MoneyRig rig(nullptr, 0);
  rig.t.store().SetInt("intYardStackmoney", 70);
  MoneyStackerBasic::Stats grid;
  grid.receiveDuration = 0.2f;
  engine::GameObject& yard = rig.world().CreateObject("Yard");
  yard.SetActive(false);
  MoneyStackerBasic& stack = rig.AddStack("YardStack", grid, 10);
  stack.transform().SetParent(&yard.transform());
  rig.world().CreateObject("SaveLoadHandler").AddComponent<game::SaveLoadHandler>();
  rig.t.Step(2);
  stack.ReceiveMoney({0, 1, 5}, 2, 40);
  rig.t.Advance(0.5);
  stack.ReceiveMoney({0, 1, 5}, 2, 25);  // still on its way when the yard shows
  yard.SetActive(true);
  rig.t.Step();
  rig.t.Advance(0.5);
  EXPECT_EQ(stack.money, 70 + 40 + 25);
  stack.Collect();
  EXPECT_EQ(rig.bank->stats.money, 135);
}

// The grid stack: bills laid out at load, payments that fly bills into grid slots and count their
// money at the end, the capacity rule and the collection.
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <limits>
#include <mutex>

#include "engine/physics/rigidbody.hpp"

#include "game/core/save/save_load_handler.hpp"
#include "tests/game/money/money_rig.hpp"

using engine::Vec3;
using game::MoneyStacker;
using game::MoneyStackerBasic;
using money_test::MoneyEvents;
using money_test::MoneyRig;
using money_test::Near;

namespace {

MoneyStackerBasic::Stats GridStats() {
  MoneyStackerBasic::Stats s;
  s.sizeX = 2;
  s.sizeZ = 3;
  s.maxHeight = 4;
  s.itemSpacing = {1.0f, 0.2f, 1.0f};
  s.receiveDuration = 0.5f;
  s.receiveInterval = 0.1f;
  s.jumpPower = 1.0f;
  return s;
}

// Start hooks, then the frame the stack waits for the save system.
void StartAndLayOut(MoneyRig& rig) { rig.t.Step(2); }

struct LoadCase {
  int money;
  size_t bills;
};

class MoneyStackerBasicLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(MoneyStackerBasicLoad, ShowsOneBillPerTenMoneyAndAtMostAHundred) {
  MoneyRig rig;
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), GetParam().money);
  rig.t.Step();
  EXPECT_TRUE(stack.moneyStack.empty()) << "laid out before the save system had a frame to load";
  rig.t.Step();
  EXPECT_EQ(stack.moneyStack.size(), GetParam().bills);
  EXPECT_EQ(rig.ActiveBills(), static_cast<int>(GetParam().bills));
  EXPECT_EQ(stack.money, GetParam().money);
  EXPECT_FALSE(stack.fullTxt->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Amounts, MoneyStackerBasicLoad,
                         ::testing::Values(LoadCase{0, 0}, LoadCase{9, 0}, LoadCase{10, 1}, LoadCase{995, 99},
                                           LoadCase{1000, 100}, LoadCase{5000, 100}),
                         [](const auto& info) { return "Money" + std::to_string(info.param.money); });

TEST(MoneyStackerBasic, GridRowsAreCentredOnXGoTowardsMinusZAndIgnoreTheStackRotation) {
  MoneyRig rig;
  const Vec3 anchor{3.0f, 1.0f, -2.0f};
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), 70, anchor);
  stack.transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
  StartAndLayOut(rig);
  ASSERT_EQ(stack.moneyStack.size(), 7u);
  const float xs[] = {-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f};
  const float zs[] = {0, 0, -1, -1, -2, -2, 0};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const float y = i < 6 ? 0.0f : 0.2f;
    EXPECT_TRUE(Near(stack.moneyStack[i]->transform().position(), anchor + Vec3(xs[i], y, zs[i])));
    EXPECT_TRUE(Near(stack.moneyStack[i]->transform().eulerAngles(), Vec3(0)));
  }
  EXPECT_TRUE(Near(stack.GetMoneyPosition(), anchor + Vec3(0.5f, 0.2f, 0.0f)));  // the eighth slot
}

struct CapacityCase {
  const char* name;
  int loadedMoney;
  int meshAmount;
  size_t billsAfter;
  bool fullLabel;
  int moneyAfter;
};

class MoneyStackerBasicCapacity : public ::testing::TestWithParam<CapacityCase> {};

// Capacity 2 x 3 x 1 = 6 bills; every payment is worth 20.
TEST_P(MoneyStackerBasicCapacity, FliesOnlyWhatFitsAndAFullStackStillCountsTheMoney) {
  const CapacityCase& c = GetParam();
  MoneyRig rig;
  MoneyStackerBasic::Stats stats = GridStats();
  stats.hasCapacity = true;
  stats.maxHeight = 1;
  MoneyStackerBasic& stack = rig.AddStack("Stack", stats, c.loadedMoney);
  StartAndLayOut(rig);
  const Vec3 source{5.0f, 1.0f, 5.0f};
  stack.ReceiveMoney(source, c.meshAmount, 20);
  rig.t.Advance(1.0);
  EXPECT_EQ(stack.moneyStack.size(), c.billsAfter);
  EXPECT_EQ(stack.fullTxt->activeSelf(), c.fullLabel);
  if (c.fullLabel) {
    EXPECT_TRUE(Near(stack.fullTxt->transform().localPosition(), Vec3(0.0f, 0.2f, 0.0f)));
  }
  EXPECT_EQ(stack.money, c.moneyAfter);
  for (size_t i = 0; i < stack.moneyStack.size(); ++i)
    EXPECT_FALSE(Near(stack.moneyStack[i]->transform().position(), source))
        << "bill " << i << " never landed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyStackerBasicCapacity,
    ::testing::Values(CapacityCase{"RoomLeft", 10, 3, 4, false, 30},
                      CapacityCase{"OneSlotLeft", 50, 3, 6, true, 70},   // one bill flies, all 20 count
                      CapacityCase{"ExactlyFills", 30, 3, 6, true, 50},  // reaching capacity shows the label
                      CapacityCase{"Full", 60, 3, 6, true, 80},          // no bill flies, the 20 count
                      CapacityCase{"LoadedPastCapacity", 80, 3, 8, true, 100}),  // the same past capacity
    [](const auto& info) { return std::string(info.param.name); });

TEST(MoneyStackerBasic, BillsJumpFromTheSourceOneIntervalApartAndTheMoneyCountsAtTheEnd) {
  MoneyRig rig;
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), 0);
  StartAndLayOut(rig);
  const Vec3 source{4.0f, 1.0f, 0.0f};
  stack.ReceiveMoney(source, 4, 35);  // 4 x 0.1 s + 0.5 s = 0.9 s
  ASSERT_EQ(stack.moneyStack.size(), 1u);
  EXPECT_TRUE(Near(stack.moneyStack[0]->transform().position(), source));
  engine::Transform& first = stack.moneyStack[0]->transform();
  rig.t.Advance(0.125);  // a quarter of the flight: the arc lifts the bill above both ends
  EXPECT_GT(first.position().y, 1.2f);
  EXPECT_EQ(stack.moneyStack.size(), 2u);
  rig.t.Advance(0.125);
  EXPECT_EQ(stack.moneyStack.size(), 3u);
  rig.t.Advance(0.6);  // 0.85 s: the last bill (sent at 0.3 s) has landed
  EXPECT_EQ(stack.money, 0);
  rig.t.Advance(0.0625);
  EXPECT_EQ(stack.money, 35);
  rig.t.Advance(MoneyStacker::kBounceTime);  // the last one's hop on landing is over too
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(Near(stack.moneyStack[i]->transform().position(), Vec3(i % 2 ? 0.5f : -0.5f, 0, -(i / 2))));
}

// A bill's flight: one arc above both ends, a whole turn on the way, a hop where it lands, and
// it ends exactly on its slot and square with the grid.
TEST(MoneyStackerBasic, ABillArcsSpinsAndHopsThenLiesExactlyOnItsSlot) {
  MoneyRig rig;
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), 0, {1.0f, 0.0f, 2.0f});
  StartAndLayOut(rig);
  stack.ReceiveMoney({4, 1, 0}, 1, 10);
  engine::Transform& bill = stack.moneyStack[0]->transform();
  const Vec3 slot{0.5f, 0.0f, 2.0f};
  float highest = 0.0f, turned = 0.0f, hop = 0.0f;
  bool landed = false;
  for (int i = 0; i < 80; ++i) {
    rig.t.Step();
    highest = std::max(highest, bill.position().y);
    turned = std::max(turned, engine::Angle(bill.rotation(), engine::Quat(1, 0, 0, 0)));
    if (Near(bill.position(), slot)) landed = true;
    if (landed) hop = std::max(hop, bill.position().y - slot.y);
  }
  EXPECT_GT(highest, 1.5f) << "it arcs above both ends";
  EXPECT_GT(turned, 90.0f) << "it spins on the way";
  EXPECT_GT(hop, 0.5f * MoneyStacker::kBounceHeight) << "it hops where it lands";
  EXPECT_LE(hop, MoneyStacker::kBounceHeight + 1e-4f);
  EXPECT_EQ(bill.position(), slot);
  EXPECT_LT(engine::Angle(bill.rotation(), engine::Quat(1, 0, 0, 0)), 1e-2f) << "square with the grid";
}

// Collected bills fly to wherever the player's money point is when they arrive, top bill first,
// and go back to the pool there.
TEST(MoneyStackerBasic, CollectedBillsArcToThePlayerAsItWalksOnAndReturnToThePool) {
  MoneyRig rig(nullptr, 0);
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), 60);
  StartAndLayOut(rig);
  ASSERT_EQ(stack.moneyStack.size(), 6u);
  std::vector<engine::GameObject*> bills;
  for (auto& b : stack.moneyStack) bills.push_back(b.Get());
  const float floor = bills.back()->transform().position().y;
  rig.PlacePlayer({0, 0, 3});
  rig.t.Step();
  stack.Collect();
  EXPECT_EQ(rig.bank->stats.money, 60) << "the money is credited at once, not on arrival";
  float highest = floor;
  int gone = 0;
  std::vector<int> goneAt(bills.size(), -1);
  for (int i = 0; i < 60; ++i) {
    rig.player->transform().Translate({0.05f, 0, 0});  // walking away while they fly
    rig.t.Step();
    for (size_t k = 0; k < bills.size(); ++k) {
      if (goneAt[k] >= 0) continue;
      if (!bills[k]->activeSelf()) {
        goneAt[k] = i;
        ++gone;
        EXPECT_TRUE(Near(bills[k]->transform().position(), rig.moneyPoint->transform().position()))
            << "bill " << k << " landed off the player";
      } else {
        highest = std::max(highest, bills[k]->transform().position().y);
      }
    }
  }
  EXPECT_EQ(gone, 6);
  EXPECT_GT(highest, rig.moneyPoint->transform().position().y) << "they arc over to the player";
  EXPECT_LT(goneAt.back(), goneAt.front()) << "the top bill leaves first";
  EXPECT_EQ(rig.bank->stats.money, 60);
}

TEST(MoneyStackerBasic, ZeroIntervalStartsEveryBillInTheSameFrame) {
  MoneyRig rig;
  MoneyStackerBasic::Stats stats = GridStats();
  stats.receiveInterval = 0;
  MoneyStackerBasic& stack = rig.AddStack("Stack", stats, 0);
  StartAndLayOut(rig);
  stack.ReceiveMoney({4, 1, 0}, 5, 50);
  EXPECT_EQ(stack.moneyStack.size(), 5u);
  rig.t.Advance(0.5);
  EXPECT_EQ(stack.money, 50);
}

TEST(MoneyStackerBasic, ABillClonedFromOneBurstingOffAPileFliesInsteadOfFalling) {
  MoneyRig rig;
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), 0);
  StartAndLayOut(rig);
  // Every bill of the pool is out and the head is mid-burst with a body, so the pool clones it.
  for (engine::GameObject* bill : rig.Bills()) bill->SetActive(true);
  rig.Bills().front()->AddComponent<engine::Rigidbody>();
  stack.ReceiveMoney({4, 1, 0}, 1, 10);
  ASSERT_EQ(stack.moneyStack.size(), 1u);
  engine::GameObject* flown = stack.moneyStack[0].Get();
  rig.t.Advance(0.6 + MoneyStacker::kBounceTime);
  EXPECT_EQ(flown->GetComponent<engine::Rigidbody>(), nullptr);
  EXPECT_TRUE(Near(flown->transform().position(), Vec3(-0.5f, 0, 0))) << "it landed on the first slot";
}

TEST(MoneyStackerBasic, PaymentsRunningTogetherTakeTheSlotFreeAtEachSpawn) {
  MoneyRig rig;
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), 0);
  StartAndLayOut(rig);
  stack.ReceiveMoney({4, 1, 0}, 3, 30);
  stack.ReceiveMoney({-4, 1, 0}, 3, 30);
  rig.t.Advance(1.0);
  ASSERT_EQ(stack.moneyStack.size(), 6u);
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(Near(stack.moneyStack[i]->transform().position(), Vec3(i % 2 ? 0.5f : -0.5f, 0, -(i / 2))))
        << i;
  EXPECT_EQ(stack.money, 60);
}

TEST(MoneyStackerBasic, CollectCreditsOnceWithEffectsPopUpAndSoundAndEmptiesTheStack) {
  MoneyRig rig(nullptr, 100);
  MoneyStackerBasic::Stats stats = GridStats();
  stats.hasCapacity = true;
  stats.maxHeight = 1;
  MoneyStackerBasic& stack = rig.AddStack("Stack", stats, 40, {2.0f, 0.0f, 6.0f});
  StartAndLayOut(rig);
  stack.ReceiveMoney({4, 1, 0}, 2, 25);  // fills the grid: the label shows
  rig.t.Advance(1.0);
  ASSERT_TRUE(stack.fullTxt->activeSelf());
  ASSERT_EQ(stack.moneyStack.size(), 6u);
  MoneyEvents events;

  stack.Collect();
  EXPECT_EQ(stack.money, 0);
  EXPECT_EQ(rig.bank->stats.money, 165);
  EXPECT_EQ(events.changes, std::vector<int>{65});  // one credit for the whole amount
  EXPECT_EQ(rig.moneyText->text, "165");
  EXPECT_TRUE(rig.popUp->gameObject().activeSelf());
  EXPECT_EQ(rig.popUpText->text, "+65");
  EXPECT_TRUE(stack.moneyStack.empty());
  EXPECT_EQ(rig.ActiveBills(), 6) << "the collected bills fly to the player";
  EXPECT_FALSE(stack.fullTxt->activeSelf());
  EXPECT_EQ(rig.audio().PlayCount(money_test::kPickUpClip), 1);
  engine::GameObject* blast = rig.ActiveEffect("moneyBlast");
  ASSERT_NE(blast, nullptr);
  EXPECT_TRUE(Near(blast->transform().position(), Vec3(2.0f, 0.3f, 5.0f)));  // under the grid's middle
  engine::GameObject* sparkle = rig.ActiveEffect("moneyCollect");
  ASSERT_NE(sparkle, nullptr);
  EXPECT_EQ(sparkle->transform().parent(), &rig.player->transform());
  EXPECT_TRUE(Near(sparkle->transform().position(), rig.moneyPoint->transform().position()));

  stack.Collect();  // nothing left: nothing happens
  EXPECT_EQ(events.changes.size(), 1u);
  EXPECT_EQ(rig.audio().PlayCount(money_test::kPickUpClip), 1);
  rig.t.Advance(MoneyStacker::kCollectWave + MoneyStacker::kCollectFlight + 0.05);
  EXPECT_EQ(rig.ActiveBills(), 0) << "every bill is back in the pool once it reached the player";
  EXPECT_EQ(events.changes.size(), 1u) << "the flight credits nothing more";
}

TEST(MoneyStackerBasic, NoMoneyMeansNoCollectionEvenWithBillsShown) {
  MoneyRig rig;
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), 0);
  StartAndLayOut(rig);
  stack.ReceiveMoney({4, 1, 0}, 3, 0);
  rig.t.Advance(1.0);
  MoneyEvents events;
  stack.Collect();
  EXPECT_EQ(stack.moneyStack.size(), 3u);
  EXPECT_TRUE(events.changes.empty());
  EXPECT_EQ(rig.ActiveEffects("moneyBlast") + rig.ActiveEffects("moneyCollect"), 0);
  EXPECT_EQ(rig.audio().PlayCount(money_test::kPickUpClip), 0);
  EXPECT_FALSE(rig.popUp->gameObject().activeSelf());
}

TEST(MoneyStackerBasic, MoneyWithoutBillsBlastsAtTheAnchor) {
  MoneyRig rig;
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), 5, {-3.0f, 2.0f, 4.0f});
  StartAndLayOut(rig);
  ASSERT_TRUE(stack.moneyStack.empty());
  stack.Collect();
  engine::GameObject* blast = rig.ActiveEffect("moneyBlast");
  ASSERT_NE(blast, nullptr);
  EXPECT_TRUE(Near(blast->transform().position(), Vec3(-3.0f, 0.3f, 4.0f)));
  EXPECT_EQ(rig.bank->stats.money, 105);
}

// A collection while a payment is in the air takes the bills that already left, and the payment's
// money, added at its end, waits in the stack for the next collection.
TEST(MoneyStackerBasic, CollectingDuringAPaymentLeavesItsMoneyForTheNextCollection) {
  MoneyRig rig(nullptr, 0);
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), 20);
  StartAndLayOut(rig);
  stack.ReceiveMoney({4, 1, 0}, 3, 30);
  rig.t.Advance(0.15);  // two bills out, both flying
  ASSERT_EQ(stack.moneyStack.size(), 4u);
  engine::GameObject* flying = stack.moneyStack[2].Get();
  const Vec3 whereCaught = flying->transform().position();
  stack.Collect();
  EXPECT_EQ(rig.bank->stats.money, 20);
  rig.t.Advance(1.0);
  EXPECT_FALSE(flying->activeSelf());
  EXPECT_FALSE(Near(flying->transform().position(), whereCaught));
  EXPECT_TRUE(Near(flying->transform().position(), rig.moneyPoint->transform().position()))
      << "a collected bill still on its way in went to the player instead";
  ASSERT_EQ(stack.moneyStack.size(), 1u);  // the third bill left after the collection
  EXPECT_TRUE(Near(stack.moneyStack[0]->transform().position(), Vec3(-0.5f, 0, 0)));
  EXPECT_EQ(stack.money, 30);
  stack.Collect();
  EXPECT_EQ(rig.bank->stats.money, 50);
}

TEST(MoneyStackerBasic, SavesAndLoadsItsMoneyUnderItsObjectName) {
  MoneyRig rig;
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), 10);
  stack.money = 77;
  stack.Save();
  EXPECT_EQ(rig.t.store().GetInt("intStackmoney", -1), 77);
  rig.t.store().SetInt("intStackmoney", 120);
  stack.Load();
  EXPECT_EQ(stack.money, 120);
  rig.t.store().DeleteAll();
  stack.Load();  // nothing stored: keeps what it holds
  EXPECT_EQ(stack.money, 120);
}

using money_test::ErrorLog;

struct GridSizeCase {
  const char* name;
  const char* sizes;  // the JSON of the two fields
  const char* field;  // the one named in the error, empty when none is wrong
  Vec3 thirdBill;     // where the third bill of a payment lands, from the anchor
};

class MoneyStackerBasicGridSize : public ::testing::TestWithParam<GridSizeCase> {};

// A grid with no columns or no rows used to divide by zero at the first bill. It is named once,
// by object and field, and laid out as one bill wide on that axis.
TEST_P(MoneyStackerBasicGridSize, AGridSizeBelowOneIsNamedAndTreatedAsOne) {
  const GridSizeCase& c = GetParam();
  auto sink = std::make_shared<ErrorLog>();
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("grid", sink));
  MoneyRig rig(nullptr, 0);
  rig.t.LoadScene(std::string(R"({"objects": [{"name": "Salon", "children": [{"name": "Stack", "components": [
      {"type": "MoneyStackerBasic", "money": 0, "stats": {"receiveDuration": 0.1, "itemSpacing": [1, 0.5, 1], )") +
                  c.sizes + "}}]}]}]}");
  spdlog::set_default_logger(previous);
  auto* stack = rig.world().Find("Salon/Stack")->GetComponent<MoneyStackerBasic>();
  ASSERT_NE(stack, nullptr);
  if (*c.field) {
    ASSERT_EQ(sink->errors.size(), 1u);
    EXPECT_NE(sink->errors[0].find("Salon/Stack"), std::string::npos) << sink->errors[0];
    EXPECT_NE(sink->errors[0].find(std::string("stats.") + c.field), std::string::npos) << sink->errors[0];
  } else {
    EXPECT_TRUE(sink->errors.empty());
  }
  StartAndLayOut(rig);
  stack->ReceiveMoney({3, 1, 0}, 3, 30);
  rig.t.Advance(0.5);
  ASSERT_EQ(stack->moneyStack.size(), 3u);
  EXPECT_TRUE(Near(stack->moneyStack[2]->transform().position(), c.thirdBill));
  EXPECT_EQ(stack->money, 30);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MoneyStackerBasicGridSize,
    ::testing::Values(GridSizeCase{"Valid", R"("sizeX": 2, "sizeZ": 2)", "", {-0.5f, 0, -1}},
                      GridSizeCase{"NoColumns", R"("sizeX": 0, "sizeZ": 2)", "sizeX", {0, 0.5f, 0}},
                      GridSizeCase{
                          "NegativeZeroColumns", R"("sizeX": -0.0, "sizeZ": 2)", "sizeX", {0, 0.5f, 0}},
                      GridSizeCase{"NoRows", R"("sizeX": 2, "sizeZ": 0)", "sizeZ", {-0.5f, 0.5f, 0}},
                      GridSizeCase{"NegativeRows", R"("sizeX": 2, "sizeZ": -3)", "sizeZ", {-0.5f, 0.5f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// An unnamed stack's key would be "int" + "" + "money": the balance's. It is named in one error
// and kept out of saving, so neither copies nor overwrites the balance.
TEST(MoneyStackerBasic, AStackWithNoNameIsNamedOnceAndNeverTouchesTheBalanceKey) {
  auto sink = std::make_shared<ErrorLog>();
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("grid", sink));
  MoneyRig rig(nullptr, 0);
  rig.t.store().SetInt("intmoney", 300);
  engine::GameObject& salon = rig.world().CreateObject("Salon");
  MoneyStackerBasic& stack = rig.AddStack("", GridStats(), 25);
  stack.transform().SetParent(&salon.transform());
  rig.world().CreateObject("SaveLoadHandler").AddComponent<game::SaveLoadHandler>();
  StartAndLayOut(rig);
  EXPECT_EQ(rig.bank->stats.money, 300);
  EXPECT_EQ(stack.money, 25);
  rig.bank->UpdateMoney(5);
  for (int pass = 0; pass < 2; ++pass) {
    rig.world().PostFocus(false);
    rig.t.Step();
    rig.world().PostFocus(true);
    rig.t.Step();
  }
  spdlog::set_default_logger(previous);
  EXPECT_EQ(rig.t.store().GetInt("intmoney", -1), 305);
  ASSERT_EQ(sink->errors.size(), 1u);
  EXPECT_NE(sink->errors[0].find("Salon/"), std::string::npos) << sink->errors[0];
  EXPECT_NE(sink->errors[0].find("no name"), std::string::npos) << sink->errors[0];
}

// Sizes set after the creation hook (a script's "set") still never divide by zero.
TEST(MoneyStackerBasic, AGridSizeSetToZeroLaterStillLaysBillsOut) {
  MoneyRig rig(nullptr, 0);
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), 30);
  stack.stats.sizeX = 0;
  stack.stats.sizeZ = 0;
  StartAndLayOut(rig);
  ASSERT_EQ(stack.moneyStack.size(), 3u);
  EXPECT_TRUE(Near(stack.moneyStack[2]->transform().position(), Vec3(0, 0.4f, 0)));
  stack.stats.hasCapacity = true;
  stack.stats.sizeX = std::numeric_limits<int>::max();  // a capacity past the int range is no wrap either
  stack.stats.sizeZ = std::numeric_limits<int>::max();
  stack.stats.maxHeight = std::numeric_limits<int>::max();
  EXPECT_EQ(stack.capacity(), std::numeric_limits<int>::max());
  stack.ReceiveMoney({3, 1, 0}, 2, 20);
  rig.t.Advance(1.0);
  EXPECT_EQ(stack.moneyStack.size(), 5u);
  EXPECT_EQ(stack.money, 50);
}

}  // namespace

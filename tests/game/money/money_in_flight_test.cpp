// Money on its way somewhere: a focus loss may come at any frame and the run may end right after
// it, so at every frame the saved balance plus the saved stacks must hold all the money there is,
// once. And no sum of money ever wraps round.
#include <gtest/gtest.h>

#include <limits>

#include "game/core/save/save_load_handler.hpp"
#include "tests/game/money/money_rig.hpp"

using engine::Vec3;
using game::MoneyPile;
using game::MoneyStackerBasic;
using money_test::MoneyRig;

namespace {

constexpr int kMax = std::numeric_limits<int>::max();

MoneyStackerBasic::Stats GridStats() {
  MoneyStackerBasic::Stats s;
  s.sizeX = 2;
  s.sizeZ = 2;
  s.itemSpacing = {0.5f, 0.1f, 0.5f};
  s.receiveDuration = 0.35f;
  s.receiveInterval = 0.04f;
  s.jumpPower = 1.0f;
  return s;
}

// The salon's pile: 0.35 s of burst, then 0.5 s to the credit.
MoneyPile::Stats PileStats() {
  MoneyPile::Stats s;
  s.spreadDuration = 0.35f;
  s.shrinkTime = 0.4f;
  s.receiveTime = 0.35f;
  s.receiveInterval = 0.04f;
  s.jumpPower = 1.5f;
  s.minFroce = 1.5f;
  s.maxForce = 3.0f;
  s.torqueForce = 2.0f;
  return s;
}

std::vector<Vec3> Points(int count) {
  std::vector<Vec3> points;
  for (int i = 0; i < count; ++i) points.push_back({0.3f * static_cast<float>(i), 0.05f, 0.0f});
  return points;
}

enum class Move { PileCollection, StackCollection, PilePayment, StackPayment };

struct FlightCase {
  const char* name;
  Move move;
  int gain;  // money that comes into the game with the move (a customer's payment)
};

class MoneyInFlight : public ::testing::TestWithParam<FlightCase> {};

TEST_P(MoneyInFlight, EveryFrameTheSavedPlacesHoldAllTheMoneyOnce) {
  const FlightCase& c = GetParam();
  MoneyRig rig(nullptr, 100);
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), 60, {-4, 0, 0});
  MoneyPile& pile = rig.AddPile("Pile", PileStats(), 180, Points(8), {4, 0, 0});
  rig.world().CreateObject("SaveLoadHandler").AddComponent<game::SaveLoadHandler>();
  rig.t.Step(2);
  const int total = 100 + 60 + 180 + c.gain;
  const auto saved = [&] {
    engine::KeyValueStore& s = rig.t.store();
    return s.GetInt("intmoney", -1) + s.GetInt("intStackmoney", -1) + s.GetInt("intPilemoney", -1);
  };

  switch (c.move) {
    case Move::PileCollection:
      pile.Collect();
      break;
    case Move::StackCollection:
      stack.Collect();
      break;
    case Move::PilePayment:
      pile.ReceiveMoney({0, 1, 5}, 3, c.gain);
      break;
    case Move::StackPayment:
      stack.ReceiveMoney({0, 1, 5}, 3, c.gain);
      break;
  }
  // A focus loss in every other frame, through the whole move and past its end.
  for (int frame = 0; frame < 100; ++frame) {
    rig.world().PostFocus(false);
    rig.t.Step();
    ASSERT_EQ(saved(), total) << "focus lost " << frame << " frames into the move";
    rig.world().PostFocus(true);
    rig.t.Step();
  }
  EXPECT_EQ(rig.bank->stats.money + stack.money + pile.money, total) << "and the live amounts agree";
}

INSTANTIATE_TEST_SUITE_P(Moves, MoneyInFlight,
                         ::testing::Values(FlightCase{"PileCollection", Move::PileCollection, 0},
                                           FlightCase{"StackCollection", Move::StackCollection, 0},
                                           FlightCase{"PilePayment", Move::PilePayment, 40},
                                           FlightCase{"StackPayment", Move::StackPayment, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// The case seen in the salon: stepped on at 5.5 s, focus lost at 5.6 s, quit at 5.65 s. The next
// run finds the pile's 180 on the pile, where it was saved, and the balance as it was.
TEST(MoneyInFlightRestart, APileCollectedJustBeforeTheQuitIsFoundOnThePileNextRun) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  ASSERT_NE(store, nullptr);
  {
    MoneyRig first(store.get(), 0);
    first.AddPile("Pile", PileStats(), 180, Points(8));
    first.world().CreateObject("SaveLoadHandler").AddComponent<game::SaveLoadHandler>();
    first.t.Step(2);
    first.PlacePlayer({0, 0, 0});
    first.t.Advance(0.1);
    first.world().PostFocus(false);
    first.t.Advance(0.05);
  }
  EXPECT_EQ(store->GetInt("intPilemoney", -1), 180);
  EXPECT_EQ(store->GetInt("intmoney", -1), 0);
  MoneyRig second(store.get(), 0);
  MoneyPile& pile = second.AddPile("Pile", PileStats(), 180, Points(8));
  second.world().CreateObject("SaveLoadHandler").AddComponent<game::SaveLoadHandler>();
  second.t.Step(2);
  EXPECT_EQ(pile.money, 180);
  EXPECT_EQ(second.bank->stats.money, 0);
}

// No play saves a debt, so negative amounts in a save are damage: the balance, a stack and a pile
// load them as none, and walking over the stack or the pile takes nothing out of the balance.
TEST(MoneyInFlightRestart, NegativeAmountsInADamagedSaveLoadAsNone) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  ASSERT_NE(store, nullptr);
  store->SetInt("intmoney", -500);
  store->SetInt("intStackmoney", -100);
  store->SetInt("intPilemoney", std::numeric_limits<int>::min());
  MoneyRig rig(store.get(), 0);
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), 30, {-4, 0, 0});
  MoneyPile& pile = rig.AddPile("Pile", PileStats(), 20, Points(8));
  rig.world().CreateObject("SaveLoadHandler").AddComponent<game::SaveLoadHandler>();
  rig.t.Step(2);
  EXPECT_EQ(rig.bank->stats.money, 0);
  EXPECT_EQ(stack.money, 0);
  EXPECT_EQ(pile.money, 0);
  rig.PlacePlayer({-4, 0, 0});
  rig.t.Advance(0.2);
  rig.PlacePlayer({0, 0, 0});
  rig.t.Advance(1.5);
  EXPECT_EQ(rig.bank->stats.money, 0);
}

// Sums stop at the largest int, the most the int keys can keep; nothing wraps into a debt.
TEST(MoneyTotals, StopAtTheLargestIntInsteadOfWrapping) {
  MoneyRig rig(nullptr, 0);
  MoneyStackerBasic& stack = rig.AddStack("Stack", GridStats(), kMax, {-4, 0, 0});
  MoneyPile& pile = rig.AddPile("Pile", PileStats(), 80, Points(8), {4, 0, 0});
  rig.t.Step(2);
  stack.Collect();
  pile.Collect();
  rig.t.Advance(1.0);
  EXPECT_EQ(rig.bank->stats.money, kMax);
  EXPECT_EQ(rig.moneyText->text, std::to_string(kMax));

  stack.money = kMax - 5;
  pile.money = kMax - 5;
  stack.ReceiveMoney({0, 1, 5}, 1, 10);
  pile.ReceiveMoney({0, 1, 5}, 1, 10);
  stack.Save();  // with the payment still on its way
  pile.Save();
  EXPECT_EQ(rig.t.store().GetInt("intStackmoney", 0), kMax);
  EXPECT_EQ(rig.t.store().GetInt("intPilemoney", 0), kMax);
  rig.t.Advance(1.0);
  EXPECT_EQ(stack.money, kMax);
  EXPECT_EQ(pile.money, kMax);
}

}  // namespace

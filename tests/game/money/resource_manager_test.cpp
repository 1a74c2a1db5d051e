// The balance: every change through UpdateMoney, shown as plain digits and announced as the signed
// change; saved and loaded under "int" + "money".
#include <gtest/gtest.h>

#include <limits>

#include "game/core/data/data_manager.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "tests/game/money/money_rig.hpp"

using money_test::MoneyEvents;
using money_test::MoneyRig;

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

struct UpdateCase {
  const char* name;
  int balance;
  std::vector<int> amounts;
  int expectedBalance;
  const char* expectedText;
  std::vector<int> expectedChanges = {};  // when not the amounts: the balance stopped at a limit
};

class ResourceManagerUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(ResourceManagerUpdate, AddsTheSignedAmountShowsTheBalanceAndAnnouncesTheChange) {
  const UpdateCase& c = GetParam();
  MoneyRig rig(nullptr, c.balance);
  rig.t.Step();
  MoneyEvents events;
  for (int amount : c.amounts) rig.bank->UpdateMoney(amount);
  EXPECT_EQ(rig.bank->stats.money, c.expectedBalance);
  EXPECT_EQ(rig.moneyText->text, c.expectedText);
  // The change, never the new balance.
  EXPECT_EQ(events.changes, c.expectedChanges.empty() ? c.amounts : c.expectedChanges);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceManagerUpdate,
    ::testing::Values(UpdateCase{"Spend", 100, {-30}, 70, "70"},
                      UpdateCase{"Zero", 100, {0}, 100, "100"},  // still refreshed and announced
                      UpdateCase{"BelowZero", 10, {-15}, -5, "-5"},
                      UpdateCase{"Several", 0, {25, 5, -10}, 20, "20"},
                      // The balance never wraps: it stops at the ends of the int it is stored as,
                      // and what is announced is what really changed.
                      UpdateCase{"MaxThenOne", 0, {kMax, 1}, kMax, "2147483647", {kMax, 0}},
                      UpdateCase{"PastTheTop", kMax - 5, {10, -3}, kMax - 3, "2147483644", {5, -3}},
                      UpdateCase{"PastTheBottom", kMin + 5, {-10}, kMin, "-2147483648", {-5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResourceManager, StartBalanceComesFromGeneralDataUnlessOverriddenAndStartShowsIt) {
  money_test::RegisterTypes();
  game::GeneralData* data = game::DataManager::GetGeneralData();
  ASSERT_NE(data, nullptr);
  const int shared = data->resources.money;
  for (bool overrideStats : {false, true}) {
    SCOPED_TRACE(overrideStats);
    MoneyRig rig(nullptr, shared + 321, overrideStats);
    const int expected = overrideStats ? shared + 321 : shared;
    EXPECT_EQ(rig.bank->stats.money, expected);
    EXPECT_EQ(rig.moneyText->text, "");
    rig.t.Step();  // the start hook shows the balance
    EXPECT_EQ(rig.moneyText->text, std::to_string(expected));
  }
}

TEST(ResourceManager, SaveAndLoadUseTheMoneyKeyAndLoadingAnnouncesNothing) {
  MoneyRig rig(nullptr, 40);
  rig.t.Step();
  MoneyEvents events;
  rig.bank->Load();  // nothing stored: the start balance stays
  EXPECT_EQ(rig.bank->stats.money, 40);

  rig.bank->UpdateMoney(2);
  rig.bank->Save();
  EXPECT_EQ(rig.t.store().GetInt("intmoney", -1), 42);

  rig.t.store().SetInt("intmoney", 1234);
  rig.moneyText->text = "stale";
  rig.bank->Load();
  EXPECT_EQ(rig.bank->stats.money, 1234);
  EXPECT_EQ(rig.moneyText->text, "1234");
  EXPECT_EQ(events.changes, std::vector<int>{2});  // only the update, not the load
}

TEST(ResourceManager, ListenersOutliveTheInstanceTheySubscribedUnder) {
  MoneyEvents events;
  {
    MoneyRig first;
    first.bank->UpdateMoney(5);
  }
  MoneyRig second;
  second.bank->UpdateMoney(-3);
  EXPECT_EQ(events.changes, (std::vector<int>{5, -3}));
}

// A second balance in the scene takes itself out as it is created; the save handler must not keep
// writing that stillborn copy's balance over the real one at every focus loss.
TEST(ResourceManager, ASecondBalanceThatRemovesItselfIsNeverSaved) {
  MoneyRig rig(nullptr, 0);
  rig.t.store().SetInt("intmoney", 500);
  engine::GameObject& twin = rig.world().CreateObject("ResourceManager2");
  auto& copy = twin.AddComponent<game::ResourceManager>();
  copy.overrideStats = true;
  ASSERT_TRUE(twin.isDestroyQueued());
  ASSERT_EQ(game::ResourceManager::Instance(), rig.bank);
  rig.world().CreateObject("SaveLoadHandler").AddComponent<game::SaveLoadHandler>();
  rig.t.Step(2);
  ASSERT_EQ(rig.bank->stats.money, 500);
  rig.bank->UpdateMoney(20);
  for (int pass = 0; pass < 2; ++pass) {
    rig.world().PostFocus(false);
    rig.t.Step();
    rig.world().PostFocus(true);
    rig.t.Step();
    EXPECT_EQ(rig.t.store().GetInt("intmoney", -1), 520) << "pass " << pass;
  }
}

}  // namespace

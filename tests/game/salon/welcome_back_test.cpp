// Earnings while away: what the automatic desks earn between the last save and a start, offered
// once and credited with one tap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/money/resource_manager.hpp"
#include "game/salon/cashier.hpp"
#include "game/salon/welcome_back.hpp"
#include "tests/support/test_world.hpp"

using testing_support::TestWorld;

namespace {

constexpr double kWallNow = 1.7e9;  // the test world's wall clock at its start

// One start of the game on `store`: a balance, an automatic desk paying 30, the panel.
struct Start {
  explicit Start(engine::KeyValueStore* store, bool deskBuilt = true) : t(store) {
    game::SetupReport::Clear();
    bank = &t->CreateObject("ResourceManager").AddComponent<game::ResourceManager>();
    bank->overrideStats = true;
    engine::GameObject& yard = t->CreateObject("YardDesk");
    desk = &yard.AddComponent<game::Cashier>();
    desk->automateCashing = true;
    desk->stats.moneyPerPay = 30;
    yard.SetActive(deskBuilt);
    engine::GameObject& root = t->CreateObject("WelcomeBack");
    root.SetActive(false);  // wired before its creation hook, as a scene load does
    panel = &t->CreateObject("Panel", &root.transform());
    amount = &t->CreateObject("Amount", &panel->transform()).AddComponent<engine::Text>();
    button = &t->CreateObject("Collect", &panel->transform()).AddComponent<engine::Button>();
    away = &root.AddComponent<game::WelcomeBack>();
    away->panel = panel;
    away->amountTxt = amount;
    away->collectBtn = button;
    root.SetActive(true);
    t->CreateObject("SaveLoadHandler").AddComponent<game::SaveLoadHandler>();
    t.Step(2);
  }
  TestWorld t;
  game::ResourceManager* bank = nullptr;
  game::Cashier* desk = nullptr;
  engine::GameObject* panel = nullptr;
  engine::Text* amount = nullptr;
  engine::Button* button = nullptr;
  game::WelcomeBack* away = nullptr;
};

void SavedAt(engine::KeyValueStore& store, double wallClock) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", wallClock);
  store.SetString("stringsavedAt", text);
  store.Commit();
}

struct AwayCase {
  const char* name;
  bool saved;
  double secondsAway;  // negative: the clock was set back
  bool deskBuilt;
  int offer;
};

class WelcomeBackAway : public ::testing::TestWithParam<AwayCase> {};

TEST_P(WelcomeBackAway, OffersWhatTheAutomaticDesksEarnedCappedAndNothingForShortOrBackwardGaps) {
  const AwayCase& c = GetParam();
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  if (c.saved) SavedAt(*store, kWallNow - c.secondsAway);
  Start s(store.get(), c.deskBuilt);
  EXPECT_EQ(s.away->offer(), c.offer);
  EXPECT_EQ(s.panel->activeSelf(), c.offer > 0);
  if (c.offer > 0) {
    EXPECT_EQ(s.amount->text, "+" + std::to_string(c.offer));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WelcomeBackAway,
    ::testing::Values(AwayCase{"NeverSaved", false, 0, true, 0}, AwayCase{"UnderAMinute", true, 59, true, 0},
                      AwayCase{"ClockSetBack", true, -3600, true, 0},
                      AwayCase{"TenMinutes", true, 600, true, 30 * 30},         // 30 pays of 30
                      AwayCase{"PastTheCap", true, 10 * 3600, true, 360 * 30},  // two hours count
                      AwayCase{"DeskNotBuilt", true, 600, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Designer values out of their sense give nothing, never an endless or wrapped offer.
TEST(WelcomeBack, ValuesOutOfTheirSenseOfferNothingAndHugePaysStopAtTheLimit) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  SavedAt(*store, kWallNow - 3600);
  Start s(store.get());
  s.away->capSeconds = std::nanf("");
  EXPECT_EQ(s.away->EarningsFor(3600), 0);
  s.away->capSeconds = 7200;
  s.away->secondsPerCustomer = 0;
  EXPECT_EQ(s.away->EarningsFor(3600), 0);
  s.away->secondsPerCustomer = 1e-30f;
  s.desk->stats.moneyPerPay = std::numeric_limits<int>::max();
  EXPECT_EQ(s.away->EarningsFor(3600), std::numeric_limits<int>::max());
}

TEST(WelcomeBack, OneTapCreditsTheOfferOnceAndAnOfferNotTakenComesBack) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  SavedAt(*store, kWallNow - 600);
  int earned = 0;
  const auto id = game::ResourceManager::onMoneyChanged.Subscribe([&](int change) { earned += change; });
  {
    // Quit before the tap: the offer is saved with the rest.
    Start s(store.get());
    ASSERT_EQ(s.away->offer(), 900);
    s.t->PostFocus(false);
    s.t.Step();
  }
  EXPECT_EQ(store->GetInt("intawayMoney", -1), 900);
  SavedAt(*store, kWallNow - 30);  // back half a minute later: nothing new on top
  {
    Start s(store.get());
    ASSERT_EQ(s.away->offer(), 900);
    const int before = s.bank->stats.money;
    s.button->Click();
    s.button->Click();  // a second tap on the closing panel
    s.t.Step();
    EXPECT_EQ(s.bank->stats.money, before + 900);
    EXPECT_EQ(earned, 900) << "credited through the balance's one path, once";
    EXPECT_FALSE(s.panel->activeSelf());
    EXPECT_EQ(store->GetInt("intawayMoney", -1), 0) << "the tap was not saved at once";
    EXPECT_FALSE(store->hasPendingChanges());
  }
  game::ResourceManager::onMoneyChanged.Unsubscribe(id);
}

}  // namespace

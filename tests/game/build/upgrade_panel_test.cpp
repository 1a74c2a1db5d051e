// The upgrade panel: one button per upgrade with its level marks, price and "Maxed" state, the
// greyed price a balance cannot pay, the press punch that never drifts, and the open and close
// hand-over with its 3 s switch-off.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/build/upgrade_indicator_manager.hpp"
#include "game/build/upgrade_level_indicator.hpp"
#include "tests/game/build/upgrade_rig.hpp"

using build_test::List;
using build_test::MakeUpgrade;
using build_test::ThreeLevels;
using build_test::UpgradeRig;
using engine::Vec3;
using game::UpgradeButton;
using money_test::Near;

namespace {

// One entry per indicator slot, in order. An empty slot counts as not filled but still takes an
// entry, so the size can be compared with the number of levels.
std::vector<bool> Filled(UpgradeButton& b) {
  std::vector<bool> out;
  for (auto& i : b.indicatorManager->indicators) out.push_back(i && i->filled());
  return out;
}

// Rising prices tell the levels apart by their price text; the whole table costs 100, well within
// the rig's default balance of 1000.
std::vector<game::Upgrade::PriceValue> FourLevels() { return {{10, 1}, {20, 1}, {30, 1}, {40, 1}}; }

TEST(UpgradePanel, OneButtonPerUpgradeNamedAfterItWithOneIndicatorPerLevel) {
  UpgradeRig r;
  r.AddOffice(List(MakeUpgrade("Speed", FourLevels()), MakeUpgrade("Stack", ThreeLevels())));
  r.rig.t.Step();
  ASSERT_EQ(r.panel->buttons.size(), 2u);
  UpgradeButton& speed = *r.Button(0);
  EXPECT_EQ(speed.gameObject().name, "Speed");
  EXPECT_EQ(speed.transform().parent(), &r.panel->buttonsListParent->transform());
  EXPECT_EQ(speed.upgradeName->text, "Speed");
  EXPECT_EQ(Filled(speed), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(speed.priceText->text, "10");
  EXPECT_EQ(Filled(*r.Button(1)).size(), 3u);
  // The handler is called directly, so the purchase is tested without opening the panel; the tests
  // that go through button->Click open it first.
  speed.OnButtonCliecked();
  speed.OnButtonCliecked();
  // levelIndex counts bought levels and is also the index of the next row: after two purchases two
  // marks are filled and the price shown is row 2, which is 30.
  EXPECT_EQ(Filled(speed), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(speed.priceText->text, "30");
  EXPECT_EQ(r.rig.bank->stats.money, 1000 - 10 - 20);
}

TEST(UpgradePanel, AButtonSetUpForALoadedLevelShowsItsIndicatorsFilled) {
  UpgradeRig r;
  game::Upgrade u = MakeUpgrade("Speed", FourLevels());
  // The level is set before the office is made, so the marks and the price must come from the
  // button's first set-up and not from a purchase.
  u.levelIndex = 2;
  r.AddOffice(List(std::move(u)));
  r.rig.t.Step();
  EXPECT_EQ(Filled(*r.Button(0)), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(r.Button(0)->priceText->text, "30");
}

TEST(UpgradePanel, BuyingTheLastLevelMarksTheButtonMaxedAndItStopsReacting) {
  UpgradeRig r;
  r.AddOffice(List(MakeUpgrade("Speed", ThreeLevels())));
  r.rig.t.Step();
  UpgradeButton& b = *r.Button(0);
  r.panel->Open();
  // ThreeLevels costs 10, 20 and 40, so these clicks spend 70 and reach the end of the table.
  for (int i = 0; i < 3; ++i) b.button->Click();
  EXPECT_EQ(Filled(b), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(b.levelTxt->text, "Maxed");
  EXPECT_EQ(b.priceText->text, "");
  EXPECT_FALSE(b.moneyIcon->activeSelf());
  EXPECT_FALSE(b.button->enabled());
  const int money = r.rig.bank->stats.money;
  // A press on a maxed button must neither charge nor fail, although there is no next row to read
  // a price from.
  b.button->Click();
  EXPECT_EQ(r.rig.bank->stats.money, money);
  EXPECT_EQ(money, 1000 - 70);
}

// Levels stored past the end of a table, or set so by data: every reader treats them as maxed.
struct IndexCase {
  const char* name;
  int levelIndex;
  // Expected marks, one for each of the three levels in the table the test uses, whatever
  // levelIndex says.
  std::vector<bool> filled;
  bool maxed;
};
// Cases print as their names, so test names stay the same from build to build.
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

class UpgradePanelIndex : public ::testing::TestWithParam<IndexCase> {};

// Checks two routes to the same clamping: the set-up of the button from the upgrade's level, then
// a direct UpdateIndicators call with the raw number.
TEST_P(UpgradePanelIndex, ALevelOutsideTheTableShowsWithinIt) {
  UpgradeRig r;
  game::Upgrade u = MakeUpgrade("Speed", ThreeLevels());
  u.levelIndex = GetParam().levelIndex;
  r.AddOffice(List(std::move(u)));
  r.rig.t.Step();
  UpgradeButton& b = *r.Button(0);
  EXPECT_EQ(Filled(b), GetParam().filled);
  // Comparing the two booleans also fails when "Maxed" is shown for a level that is not maxed.
  EXPECT_EQ(b.levelTxt->text == "Maxed", GetParam().maxed);
  // The raw index goes in here, so the indicators have to limit it themselves: 9 fills all three
  // marks and -1 fills none.
  b.indicatorManager->UpdateIndicators(GetParam().levelIndex);
  EXPECT_EQ(Filled(b), GetParam().filled);
}

// With three levels, 3 is the first index that counts as maxed, 9 lies beyond the table, and -1
// behaves like a fresh upgrade.
INSTANTIATE_TEST_SUITE_P(Levels, UpgradePanelIndex,
                         ::testing::Values(IndexCase{"AtTheEnd", 3, {true, true, true}, true},
                                           IndexCase{"PastTheEnd", 9, {true, true, true}, true},
                                           IndexCase{"Negative", -1, {false, false, false}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UpgradePanel, APriceTheBalanceCannotPayIsGreyedAndAPressBuysNothing) {
  UpgradeRig r(nullptr, 15);
  r.AddOffice(List(MakeUpgrade("Speed", ThreeLevels())));
  r.rig.t.Step();
  UpgradeButton& b = *r.Button(0);
  const engine::Color normal = r.rig.world()
                                   .Find("OfficeCanvas")
                                   ->transform()
                                   .Find("Panel/Shown/List/Speed/Price")
                                   ->gameObject()
                                   .GetComponent<engine::Text>()
                                   ->color;
  EXPECT_EQ(b.priceText->color, normal) << "10 is affordable";
  // Pays 10 out of 15; the 5 left cannot cover the next price of 20, so the colour has to change
  // within the same press.
  b.OnButtonCliecked();
  EXPECT_EQ(r.rig.bank->stats.money, 5);
  EXPECT_EQ(b.priceText->text, "20");
  EXPECT_EQ(b.priceText->color, UpgradeButton::kUnaffordablePrice);
  // Taken right after the first press. No frame runs before the comparisons below, so the first
  // punch cannot move the scale in between and a difference could only come from the second press.
  const Vec3 scale = b.transform().localScale();
  const int upgradeEffects = r.rig.ActiveEffects("upgrade");
  b.OnButtonCliecked();
  EXPECT_EQ(b.upgrade()->levelIndex, 1);
  EXPECT_EQ(r.rig.bank->stats.money, 5);
  EXPECT_EQ(r.rig.ActiveEffects("upgrade"), upgradeEffects);
  EXPECT_EQ(b.transform().localScale(), scale) << "no punch for a press that bought nothing";
  // 5 plus 15 is exactly the price of 20. The colour must change from the balance update alone,
  // with no press and no frame.
  r.rig.bank->UpdateMoney(15);
  EXPECT_NE(b.priceText->color, UpgradeButton::kUnaffordablePrice) << "the price follows the balance";
}

TEST(UpgradePanel, QuickPressesResetTheScaleBeforeEachPunchSoItNeverDrifts) {
  UpgradeRig r;
  r.AddOffice(List(MakeUpgrade("Speed", FourLevels())));
  r.rig.t.Step();
  UpgradeButton& b = *r.Button(0);
  const Vec3 initial = b.initialScale;
  b.OnButtonCliecked();
  // Four frames put the first punch in mid-swing, so the next press starts while the scale is off
  // its resting value. A punch based on that scale would settle at the wrong size.
  r.rig.t.Step(4);
  ASSERT_FALSE(Near(b.transform().localScale(), initial, 1e-4f)) << "mid-punch";
  // Two presses with no frame between them: the second has to replace a punch that has not moved
  // yet. Together the three presses cost 60 of 1000, so each one buys and punches.
  b.OnButtonCliecked();
  b.OnButtonCliecked();
  r.rig.t.Advance(0.5);
  EXPECT_TRUE(Near(b.transform().localScale(), initial, 1e-5f));
  // A lower bound only, because the three purchases may share or reuse effects.
  EXPECT_GE(r.rig.ActiveEffects("upgrade"), 1);
}

// ---- open and close --------------------------------------------------------------------------

class PanelOpenClose : public ::testing::Test {
 protected:
  // Each test starts from a set-up panel that has not been opened yet, with one frame already run.
  void SetUp() override {
    r.AddOffice(List(MakeUpgrade("Speed", ThreeLevels())));
    r.rig.t.Step();
  }
  UpgradeRig r;
};

TEST_F(PanelOpenClose, OpeningAHiddenPanelShowsItAndSetsNoTrigger) {
  r.panel->Open();
  EXPECT_TRUE(r.panelCanvas->activeSelf());
  // A panel that was hidden reaches "Opening" without the trigger; the trigger is for reopening a
  // canvas that is still on, as a later test shows.
  EXPECT_FALSE(r.animator->state().IsTriggerSet("Open"));
  r.rig.t.Step();
  EXPECT_EQ(r.animator->state().stateName(), "Opening");
}

TEST_F(PanelOpenClose, CloseSwitchesTheCanvasOffThreeSecondsLater) {
  r.panel->Open();
  r.rig.t.Advance(0.5);
  r.panel->Close();
  EXPECT_TRUE(r.panel->closing);
  r.rig.t.Step();
  EXPECT_EQ(r.animator->state().stateName(), "Closing");
  // One frame plus 2.9 s is still short of the 3 s switch-off; the further 0.15 s goes past it.
  r.rig.t.Advance(2.9);
  EXPECT_TRUE(r.panelCanvas->activeSelf());
  r.rig.t.Advance(0.15);
  EXPECT_FALSE(r.panelCanvas->activeSelf());
  EXPECT_FALSE(r.panel->closing);
}

TEST_F(PanelOpenClose, OpenWithinThreeSecondsOfCloseKeepsTheCanvasAndSetsOpen) {
  r.panel->Open();
  r.rig.t.Advance(0.5);
  r.panel->Close();
  r.rig.t.Advance(1.0);
  r.panel->Open();
  EXPECT_FALSE(r.panel->closing);
  EXPECT_TRUE(r.animator->state().IsTriggerSet("Open"));
  r.rig.t.Step();
  EXPECT_EQ(r.animator->state().stateName(), "Opening");
  // The cancelled close had 2 s left. Waiting 4 s shows that its switch-off was really dropped and
  // not just delayed.
  r.rig.t.Advance(4.0);
  EXPECT_TRUE(r.panelCanvas->activeSelf());
}

TEST_F(PanelOpenClose, ASecondCloseIsIgnoredAndTheFirstSwitchesOffOnTime) {
  r.panel->Open();
  r.panel->Close();
  r.rig.t.Advance(2.0);
  // Comes 2 s into the first close. If it restarted the wait, the canvas would stay on until 5 s;
  // the check is at 3.05 s.
  r.panel->Close();
  r.rig.t.Advance(1.05);
  EXPECT_FALSE(r.panelCanvas->activeSelf());
  // ... and the panel opens again normally afterwards.
  r.panel->Open();
  EXPECT_TRUE(r.panelCanvas->activeSelf());
}

TEST_F(PanelOpenClose, AClosingPanelSellsNothingAndSellsAgainOnceOpened) {
  UpgradeButton& b = *r.Button(0);
  r.panel->Open();
  r.panel->Close();
  // The canvas is still active and the balance is ample, so it is the closing state that must
  // refuse this press.
  b.button->Click();
  EXPECT_EQ(b.upgrade()->levelIndex, 0) << "bought from a panel on its way out";
  EXPECT_EQ(r.rig.bank->stats.money, 1000);
  r.rig.t.Advance(1.0);
  r.panel->Open();  // reopened while still closing
  b.button->Click();
  EXPECT_EQ(b.upgrade()->levelIndex, 1);
  r.panel->Close();
  // Longer than the 3 s wait, so the canvas is off and the next Open takes the other route, from
  // hidden. Selling has to come back on both routes.
  r.rig.t.Advance(3.1);
  r.panel->Open();  // opened again from hidden
  b.button->Click();
  EXPECT_EQ(b.upgrade()->levelIndex, 2);
  EXPECT_EQ(r.rig.bank->stats.money, 1000 - 10 - 20);
}

}  // namespace

// Construction sites: bills paid one by one while the player stands in the site, clipped to the
// price and the balance, money conserved to the unit, one payment routine per site, the finished
// building, saving and loading, and values that cannot work refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "engine/scene/scene_loader.hpp"
#include "engine/storage/key_value_store.hpp"
#include "tests/game/build/build_rig.hpp"

using build_test::AddSite;
using build_test::Site;
using build_test::SiteStats;
using build_test::TimedMoneyEvents;
using engine::Vec3;
using game::Construction;
using money_test::MoneyRig;

namespace {

constexpr double kFrame = 1.0 / 80.0;

void Enter(MoneyRig& rig) {
  rig.PlacePlayer(build_test::kSitePosition);
  rig.t.Step();
}
void Leave(MoneyRig& rig) {
  rig.PlacePlayer(money_test::kPlayerAway);
  rig.t.Step();
}

int Sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); }

TEST(Construction, BillsOfOneVisitCarryTheStartAmountPlusTheIncreaseEachTime) {
  MoneyRig rig(nullptr, 1000);
  Site s = AddSite(rig, "Site", 1000, SiteStats());
  rig.t.Step();
  TimedMoneyEvents events(rig.world());
  Enter(rig);
  rig.t.Advance(2.4);  // first bill at 0.5 s, then one every 0.5 s; four have landed
  EXPECT_EQ(events.changes, (std::vector<int>{-10, -15, -20, -25}));
  EXPECT_EQ(s.c->currentMoney, 70);
  EXPECT_EQ(rig.bank->stats.money, 930);
  EXPECT_EQ(s.text->text, "930");
}

TEST(Construction, TheWaitBetweenBillsShrinksWithTheFrequencyUntilItPassesItsMaximum) {
  MoneyRig rig(nullptr, 100000);
  Construction::Stats stats = SiteStats();
  stats.initialMoneyTransferFrequency = 2.0f;
  stats.increaseFrequencyPerTransfer = 1.0f;
  stats.maxMoneyTransferFrequency = 4.5f;
  stats.increaseMoneyAmountPerTransfer = 0;
  AddSite(rig, "Site", 100000, stats);
  rig.t.Step();
  TimedMoneyEvents events(rig.world());
  Enter(rig);
  rig.t.Advance(2.5);
  ASSERT_GE(events.times.size(), 6u);
  const double waits[] = {1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 5};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Each wait ends on a frame, so a landing may come up to one frame late.
    EXPECT_NEAR(events.times[i + 1] - events.times[i], waits[i], 1.01 * kFrame);
  }
}

struct ClipCase {
  const char* name;
  int cost;
  int balance;
  std::vector<int> taken;  // what the landings took, in order
  bool built;
};
// Cases print as their names, so test names stay the same from build to build.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ConstructionClipping : public ::testing::TestWithParam<ClipCase> {};

// Bills of 10, 15, 20, ... every half second; the visit lasts long enough for everything to end.
TEST_P(ConstructionClipping, TakesNoMoreThanThePriceOrTheBalanceAndConservesTheMoney) {
  const ClipCase& c = GetParam();
  MoneyRig rig(nullptr, c.balance);
  Site s = AddSite(rig, "Site", c.cost, SiteStats());
  rig.t.Step();
  TimedMoneyEvents events(rig.world());
  Enter(rig);
  rig.t.Advance(4.0);
  EXPECT_EQ(events.changes, c.taken);
  EXPECT_EQ(s.c->currentMoney, -Sum(c.taken));
  EXPECT_LE(s.c->currentMoney, c.cost);
  EXPECT_EQ(rig.bank->stats.money + s.c->currentMoney, c.balance) << "money made or lost";
  EXPECT_EQ(s.c->built(), c.built);
  EXPECT_EQ(s.building->activeSelf(), c.built);
  EXPECT_EQ(s.site->activeSelf(), !c.built);
  EXPECT_EQ(rig.ActiveBills(), 0) << "a bill never went back to its pool";
  EXPECT_FLOAT_EQ(s.fill->fillAmount(), static_cast<float>(s.c->currentMoney) / static_cast<float>(c.cost));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConstructionClipping,
                         ::testing::Values(
                             // The third bill (20) takes the 5 left; the site is built exactly at its price.
                             ClipCase{"ToThePrice", 30, 1000, {-10, -15, -5}, true},
                             // The second bill (15) takes the 12 left; a balance of 0 sends no more bills.
                             ClipCase{"ToTheBalance", 1000, 22, {-10, -12}, false},
                             // Price and balance run out on the same bill.
                             ClipCase{"BothAtOnce", 25, 25, {-10, -15}, true},
                             ClipCase{"NoMoney", 100, 0, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Construction, EnteringWithNoMoneyGrowsThePriceBoxSendsNothingAndEndsAfterBothDelays) {
  MoneyRig rig(nullptr, 0);
  Site s = AddSite(rig, "Site", 100, SiteStats());
  rig.t.Step();
  Enter(rig);
  EXPECT_TRUE(s.c->isBuilding);
  rig.t.Advance(0.2);
  EXPECT_NEAR(s.site->transform().localScale().x, 1.2f, 1e-4f);
  EXPECT_TRUE(rig.world().scheduler().IsRunning(s.c->buildingCoroutine));
  rig.t.Advance(0.6);  // 0.5 + 0.25 after entering
  EXPECT_FALSE(rig.world().scheduler().IsRunning(s.c->buildingCoroutine));
  EXPECT_EQ(rig.ActiveBills(), 0);
  EXPECT_FALSE(s.c->built());
}

TEST(Construction, BillAmountsThatWouldPassTheIntLimitStopThereAndStillPay) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kStep = kMax / 2 + 1;
  MoneyRig rig(nullptr, kMax);
  Construction::Stats stats = SiteStats();
  stats.initialMoneyAmountPerTransfer = 1;
  stats.increaseMoneyAmountPerTransfer = kStep;  // the third bill would carry more than an int holds
  Site s = AddSite(rig, "Site", kMax, stats);
  rig.t.Step();
  TimedMoneyEvents events(rig.world());
  Enter(rig);
  rig.t.Advance(2.5);
  EXPECT_EQ(events.changes, (std::vector<int>{-1, -(1 + kStep), -(kMax - 2 - kStep)}));
  EXPECT_TRUE(s.c->built());
  EXPECT_EQ(rig.bank->stats.money, 0);
}

TEST(Construction, BillsLandingAfterThePriceIsPaidTakeNothingButStillPlayTheirEffect) {
  MoneyRig rig(nullptr, 1000);
  Construction::Stats stats = SiteStats();
  stats.moneyTransferTime = 1.2f;  // the second bill leaves before the first lands
  Site s = AddSite(rig, "Site", 10, stats);
  rig.t.Step();
  TimedMoneyEvents events(rig.world());
  Enter(rig);
  rig.t.Advance(1.1);
  EXPECT_EQ(rig.ActiveBills(), 2) << "bills keep leaving until one has landed";
  rig.t.Advance(0.75);  // the first has landed (at 1.7 s), the two sent after it are in the air
  ASSERT_EQ(events.changes, (std::vector<int>{-10}));
  for (int i = 0; i < 200 && events.changes.size() < 2; ++i) rig.t.Step();
  EXPECT_GE(rig.ActiveEffects("moneyReceive"), 1) << "a bill that takes nothing still shows its landing";
  rig.t.Advance(1.0);
  EXPECT_EQ(events.changes, (std::vector<int>{-10, 0, 0}));
  EXPECT_EQ(s.c->currentMoney, 10);
  EXPECT_EQ(rig.bank->stats.money, 990);
}

TEST(Construction, LeavingWhileTheLastBillFliesStillBuildsWhenItLandsBeforeTheCheck) {
  MoneyRig rig(nullptr, 1000);
  Site s = AddSite(rig, "Site", 10, SiteStats());
  rig.t.Step();
  Enter(rig);
  rig.t.Advance(0.55);  // the one bill needed is in the air
  ASSERT_EQ(rig.ActiveBills(), 1);
  Leave(rig);
  EXPECT_FALSE(s.c->isBuilding);
  rig.t.Advance(1.0);  // lands at 0.8; the routine checks at 0.5 + 0.5 + 0.25
  EXPECT_TRUE(s.c->built());
  EXPECT_EQ(s.c->currentMoney, 10);
  EXPECT_EQ(rig.bank->stats.money, 990);
}

TEST(Construction, ABillLandingAfterTheCheckBuildsTheSiteOnTheNextEntry) {
  MoneyRig rig(nullptr, 1000);
  Construction::Stats stats = SiteStats();
  stats.moneyTransferTime = 2.0f;
  Site s = AddSite(rig, "Site", 10, stats);
  rig.t.Step();
  Enter(rig);
  rig.t.Advance(0.55);
  Leave(rig);
  rig.t.Advance(3.0);
  EXPECT_EQ(s.c->currentMoney, 10) << "the bill landed";
  EXPECT_FALSE(s.c->built()) << "after the routine's check";
  Enter(rig);
  rig.t.Advance(0.7);
  EXPECT_FALSE(s.c->built());
  rig.t.Advance(0.1);  // initialDelay + spawnDelay after the entry
  EXPECT_TRUE(s.c->built());
  EXPECT_EQ(rig.bank->stats.money, 990);
}

TEST(Construction, ReEnteringStopsTheEarlierVisitsRoutineSoBillsNeverComeTwiceAsFast) {
  MoneyRig rig(nullptr, 100000);
  Construction::Stats stats = SiteStats();
  stats.increaseMoneyAmountPerTransfer = 0;
  Site s = AddSite(rig, "Site", 100000, stats);
  rig.t.Step();
  TimedMoneyEvents events(rig.world());
  Enter(rig);
  rig.t.Advance(0.6);  // one bill sent, the routine waits its 0.5 s
  Leave(rig);
  Enter(rig);  // back while the first routine is still waiting
  rig.t.Advance(3.0);
  // One routine: the bill of the first visit, then from 0.5 s after the re-entry one every 0.5 s.
  const size_t expected = 1 + 6;
  EXPECT_NEAR(static_cast<double>(events.changes.size()), static_cast<double>(expected), 1.0);
  for (size_t i = 1; i + 1 < events.times.size(); ++i)
    EXPECT_GE(events.times[i + 1] - events.times[i], 0.5 - 1.01 * kFrame) << "two routines paying at once";
  EXPECT_EQ(rig.bank->stats.money + s.c->currentMoney, 100000);
}

// The player's object switched off inside the site (getting into the car) ends its contact with
// no exit; switched on again it either stands in the site (a new entry) or somewhere else.
struct VanishCase {
  const char* name;
  bool backInside;  // switched on again inside the site rather than away from it
};
// Cases print as their names, so test names stay the same from build to build.
void PrintTo(const VanishCase& c, std::ostream* os) { *os << c.name; }

class ConstructionVisitorGone : public ::testing::TestWithParam<VanishCase> {};

TEST_P(ConstructionVisitorGone, APlayerSwitchedOffInTheSitePaysNothingUntilItIsBackInside) {
  MoneyRig rig(nullptr, 1000);
  Construction::Stats stats = SiteStats();
  stats.increaseMoneyAmountPerTransfer = 0;
  Site s = AddSite(rig, "Site", 1000, stats);
  rig.t.Step();
  Enter(rig);
  rig.t.Advance(0.6);  // the first bill has left
  rig.player->gameObject().SetActive(false);
  rig.t.Advance(0.5);  // the bill in the air lands; nothing more leaves
  EXPECT_FALSE(s.c->isBuilding);
  EXPECT_NEAR(s.site->transform().localScale().x, 1.0f, 1e-4f) << "the price box shrinks as on leaving";
  const int paid = s.c->currentMoney;
  EXPECT_EQ(paid, 10);
  rig.t.Advance(3.0);
  EXPECT_EQ(s.c->currentMoney, paid) << "paid from inside the car";
  rig.PlacePlayer(GetParam().backInside ? build_test::kSitePosition : money_test::kPlayerAway);
  rig.player->gameObject().SetActive(true);
  rig.t.Advance(3.0);
  if (GetParam().backInside)
    EXPECT_GT(s.c->currentMoney, paid) << "back in the site, paying again";
  else
    EXPECT_EQ(s.c->currentMoney, paid) << "paid from somewhere else";
  EXPECT_EQ(rig.bank->stats.money + s.c->currentMoney, 1000);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConstructionVisitorGone,
                         ::testing::Values(VanishCase{"BackAway", false}, VanishCase{"BackInside", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Construction, ABuiltSiteTakesNothingMoreAndBuildsOnce) {
  MoneyRig rig(nullptr, 1000);
  Site s = AddSite(rig, "Site", 10, SiteStats());
  rig.t.Step();
  Enter(rig);
  rig.t.Advance(1.5);
  ASSERT_TRUE(s.c->built());
  EXPECT_EQ(rig.ActiveEffects("spawn"), 1);
  // The site's trigger went with constructionObj; a station entering it by other means changes nothing.
  s.c->StartInteracting(*rig.player);
  rig.t.Advance(2.0);
  EXPECT_EQ(rig.bank->stats.money, 990);
  EXPECT_EQ(s.c->currentMoney, 10);
  EXPECT_FALSE(rig.world().scheduler().IsRunning(s.c->buildingCoroutine));
}

TEST(Construction, ABillInFlightWhenItsSiteIsDestroyedGoesBackToThePoolAndTakesNothing) {
  MoneyRig rig(nullptr, 100);
  Site s = AddSite(rig, "Site", 100, SiteStats());
  rig.t.Step();
  Enter(rig);
  rig.t.Advance(0.55);
  ASSERT_EQ(rig.ActiveBills(), 1);
  rig.world().Destroy(*s.root);
  rig.t.Advance(1.0);
  EXPECT_EQ(rig.ActiveBills(), 0);
  EXPECT_EQ(rig.bank->stats.money, 100);
}

TEST(Construction, BillsComeFromThePoolSoALongPaymentClonesNothing) {
  MoneyRig rig(nullptr, 100000);
  Construction::Stats stats = SiteStats();
  stats.initialMoneyTransferFrequency = 10.0f;
  stats.increaseMoneyAmountPerTransfer = 0;
  stats.initialMoneyAmountPerTransfer = 1;
  Site s = AddSite(rig, "Site", 100000, stats);
  rig.t.Step(2);
  const size_t pooled = rig.Bills().size();
  ASSERT_GT(pooled, 0u);
  const uint64_t clones = rig.world().instantiateCount();
  Enter(rig);
  rig.t.Advance(5.0);
  EXPECT_GT(s.c->currentMoney, 40);
  EXPECT_EQ(rig.world().instantiateCount(), clones);
  EXPECT_EQ(rig.Bills().size(), pooled);
}

// ---- the finished building ----------------------------------------------------------------

// Paid off, the building comes up out of the ground: small and sunk at first, swelling past its
// size, and standing exactly where and as big as the scene put it once the growth is over, with
// dust where it lands. A restart, even one saved mid-growth, shows it standing at once.
TEST(Construction, APaidSiteGrowsItsBuildingOutOfTheGroundAndARestartShowsItStanding) {
  const Vec3 place{0.5f, 0.0f, -1.0f}, size{2.0f, 1.5f, 2.0f};
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  {
    MoneyRig rig(store.get(), 1000);
    Site s = AddSite(rig, "Cafe", 10, SiteStats(), build_test::kSitePosition, place, size);
    rig.t.Step();
    Enter(rig);
    for (int i = 0; i < 400 && !s.c->built(); ++i) rig.t.Step();
    ASSERT_TRUE(s.c->built());
    engine::Transform& b = s.building->transform();
    EXPECT_LT(b.localScale().x, 0.2f * size.x) << "it starts nearly nothing";
    EXPECT_LT(b.localPosition().y, place.y - 0.5f * s.c->growDepth) << "and below the floor";
    EXPECT_EQ(rig.ActiveEffects("walk"), 0) << "no dust before it lands";
    float widest = 0.0f;
    float lowest = b.localPosition().y;
    const int frames = static_cast<int>(std::ceil(s.c->growDuration / kFrame));
    for (int i = 0; i < frames / 2; ++i) {
      rig.t.Step();
      widest = std::max(widest, b.localScale().x);
      EXPECT_GE(b.localPosition().y, lowest) << "it only rises";
      lowest = b.localPosition().y;
    }
    s.c->Save();  // the worst moment for a save: mid-growth
    rig.bank->Save();
    rig.t.Step();
    int dust = 0;
    for (int i = 0; i < frames; ++i) {
      rig.t.Step();
      widest = std::max(widest, b.localScale().x);
      dust = std::max(dust, rig.ActiveEffects("walk"));
    }
    EXPECT_GT(widest, 1.05f * size.x) << "the swell overshoots its size";
    EXPECT_LT(widest, 1.2f * size.x);
    EXPECT_EQ(dust, 4) << "a puff of dust on each side as it lands";
    EXPECT_EQ(b.localScale(), size);
    EXPECT_EQ(b.localPosition(), place);
  }
  MoneyRig rig(store.get(), 1000);
  Site s = AddSite(rig, "Cafe", 10, SiteStats(), build_test::kSitePosition, place, size);
  rig.bank->Load();
  s.c->Load();
  ASSERT_TRUE(s.c->built());
  EXPECT_EQ(s.building->transform().localScale(), size);
  EXPECT_EQ(s.building->transform().localPosition(), place);
  rig.t.Advance(1.0);
  EXPECT_EQ(s.building->transform().localScale(), size) << "no growth replayed";
  EXPECT_EQ(s.building->transform().localPosition(), place);
  EXPECT_EQ(rig.ActiveEffects("spawn") + rig.ActiveEffects("walk"), 0);
}

// ---- saving --------------------------------------------------------------------------------

TEST(Construction, BuiltAndOpenSitesAreSavedAndLoadedWithoutEffects) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  {
    MoneyRig rig(store.get(), 1000);
    Site built = AddSite(rig, "Cafe", 10, SiteStats());
    Site open = AddSite(rig, "Garage", 100, SiteStats(), {20.0f, 0.0f, 0.0f});
    open.c->currentMoney = 40;
    rig.t.Step();
    Enter(rig);
    rig.t.Advance(1.5);
    ASSERT_TRUE(built.c->built());
    built.c->Save();
    open.c->Save();
    rig.bank->Save();
    rig.t.Step();
  }
  MoneyRig rig(store.get(), 1000);
  Site built = AddSite(rig, "Cafe", 10, SiteStats());
  Site open = AddSite(rig, "Garage", 100, SiteStats(), {20.0f, 0.0f, 0.0f});
  rig.bank->Load();
  built.c->Load();
  open.c->Load();
  EXPECT_TRUE(built.c->built());
  EXPECT_TRUE(built.building->activeSelf());
  EXPECT_FALSE(built.site->activeSelf());
  EXPECT_EQ(built.c->currentMoney, 10) << "a built site reads as paid";
  EXPECT_EQ(built.text->text, "0");
  EXPECT_FALSE(open.c->built());
  EXPECT_EQ(open.c->currentMoney, 40);
  EXPECT_FLOAT_EQ(open.fill->fillAmount(), 0.4f) << "set at once, not tweened";
  EXPECT_EQ(open.text->text, "60");
  rig.t.Step(3);
  EXPECT_EQ(rig.ActiveEffects("spawn"), 0);
  EXPECT_EQ(rig.bank->stats.money, 990);
  // The loaded site takes nothing, even through a trigger that is not under its site object.
  built.c->StartInteracting(*rig.player);
  rig.t.Advance(2.0);
  EXPECT_EQ(rig.bank->stats.money, 990);
}

TEST(Construction, AStoredAmountAtThePriceBuildsOnTheNextVisitWithoutTakingMore) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  store->SetInt("intSite", 250);  // the price was 250 when this was saved
  MoneyRig rig(store.get(), 500);
  Site s = AddSite(rig, "Site", 100, SiteStats());
  s.c->Load();
  EXPECT_EQ(s.c->currentMoney, 100);
  rig.t.Step();
  Enter(rig);
  rig.t.Advance(1.0);
  EXPECT_TRUE(s.c->built());
  EXPECT_EQ(rig.bank->stats.money, 650) << "nothing taken, and the 150 paid beyond the new price given back";
}

// Odd amounts in the store: what the site reads, what it gives back, and what the store holds
// after the next save.
struct StoredSiteCase {
  const char* name;
  int stored;
  int paid;     // the site's amount after the load
  int balance;  // the balance a frame later (it starts at 500)
};
// Cases print as their names, so test names stay the same from build to build.
void PrintTo(const StoredSiteCase& c, std::ostream* os) { *os << c.name; }

class ConstructionStoredAmount : public ::testing::TestWithParam<StoredSiteCase> {};

TEST_P(ConstructionStoredAmount, IsReadWithinThePriceAndNoMoneyIsMadeOrLost) {
  const StoredSiteCase& c = GetParam();
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  store->SetInt("intSite", c.stored);
  store->SetInt("intmoney", 500);
  MoneyRig rig(store.get(), 0);
  Site s = AddSite(rig, "Site", 100, SiteStats());
  // The site first, then the balance: the order the save handler's search may give.
  s.c->Load();
  rig.bank->Load();
  EXPECT_EQ(s.c->currentMoney, c.paid);
  // A save before anything is given back keeps the whole stored amount.
  s.c->Save();
  rig.bank->Save();
  rig.t.Step();
  EXPECT_EQ(store->GetInt("intSite", -1), std::max(c.stored, 0));
  EXPECT_EQ(store->GetInt("intmoney", -1), 500);
  rig.t.Step();
  EXPECT_EQ(rig.bank->stats.money, c.balance);
  s.c->Save();
  rig.bank->Save();
  rig.t.Step();
  EXPECT_EQ(store->GetInt("intSite", -1), c.paid);
  EXPECT_EQ(store->GetInt("intmoney", -1), c.balance);
  // Loading again in the same run gives nothing back twice.
  s.c->Load();
  rig.t.Step(2);
  EXPECT_EQ(rig.bank->stats.money, c.balance);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConstructionStoredAmount,
                         ::testing::Values(StoredSiteCase{"Negative", -40, 0, 500},
                                           StoredSiteCase{"Within", 40, 40, 500},
                                           StoredSiteCase{"AtThePrice", 100, 100, 500},
                                           StoredSiteCase{"PriceLowered", 250, 100, 650},
                                           // The balance stops at the int limit, as every sum of money does.
                                           StoredSiteCase{"Huge", std::numeric_limits<int>::max(), 100,
                                                          std::numeric_limits<int>::max()}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- values that cannot work ------------------------------------------------------------------

struct BadSceneCase {
  const char* name;
  const char* fields;
  const char* problem;
};
// Cases print as their names, so test names stay the same from build to build.
void PrintTo(const BadSceneCase& c, std::ostream* os) { *os << c.name; }

class ConstructionBadScene : public ::testing::TestWithParam<BadSceneCase> {};

TEST_P(ConstructionBadScene, IsRefusedWithTheFieldInTheMessage) {
  money_test::RegisterTypes();
  engine::World world;
  const std::string scene =
      std::string(R"({"objects": [{"name": "Site", "components": [{"type": "Construction", )") +
      GetParam().fields + "}]}]}";
  std::string error;
  const auto r = engine::LoadSceneText(world, scene, "bad.json", /*place=*/true, &error);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().problem), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConstructionBadScene,
    ::testing::Values(
        BadSceneCase{"FreeSite", R"("moneyCost": 0)", "moneyCost must be at least 1, got 0"},
        BadSceneCase{"NegativePaid", R"("currentMoney": -5)", "currentMoney must be at least 0"},
        BadSceneCase{"NoFrequency", R"("stats": {"initialMoneyTransferFrequency": 0})",
                     "initialMoneyTransferFrequency must be above 0"},
        BadSceneCase{"NegativeBill",
                     R"("stats": {"initialMoneyTransferFrequency": 1, "initialMoneyAmountPerTransfer": -1})",
                     "initialMoneyAmountPerTransfer must not be negative"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Construction, APartialStatsRecordInTheSceneLoads) {
  money_test::RegisterTypes();
  engine::World world;
  std::string error;
  const auto r = engine::LoadSceneText(
      world,
      R"({"objects": [{"name": "Site", "components": [{"type": "Construction", "stats": {"initialDelay": 1}}]}]})",
      "partial.json", /*place=*/true, &error);
  EXPECT_TRUE(r.has_value()) << error;
}

TEST(Construction, SharedStatsThatCannotWorkLeaveTheSiteClosedInsteadOfWaitingForEver) {
  MoneyRig rig(nullptr, 100);
  Construction::Stats stats = SiteStats();
  stats.initialMoneyTransferFrequency = 0.0f;
  Site s = AddSite(rig, "Site", 100, stats);
  rig.t.Step();
  Enter(rig);
  rig.t.Advance(2.0);
  EXPECT_FALSE(s.c->isBuilding);
  EXPECT_FALSE(rig.world().scheduler().IsRunning(s.c->buildingCoroutine));
  EXPECT_EQ(rig.bank->stats.money, 100);
}

}  // namespace

namespace {

// A walk over the site: where the player is at each frame from the entry on, for the whole visit.
struct StandCase {
  const char* name;
  // Position (relative to the site's middle) at time t seconds after the first frame inside.
  Vec3 (*at)(double t);
  double visit;  // seconds the walk lasts
  bool pays;
};

// The site's trigger is 3 m wide: a straight walk at 2 m/s crosses it in 1.5 s, longer than the
// half second a stand needs, so only the speed tells it from a stand.
const StandCase kStandCases[] = {
    {"StandingStill", [](double) { return Vec3(0.0f); }, 2.0, true},
    {"WalkingAcross", [](double t) { return Vec3(-1.4f + 2.0f * static_cast<float>(t), 0, 0); }, 1.4, false},
    {"SlowDrift", [](double t) { return Vec3(-1.0f + 0.5f * static_cast<float>(t), 0, 0); }, 2.0, true},
    // Stops for 0.4 s, walks on for 0.2 s, stops again for 0.4 s: no half second in one piece.
    {"TwoShortStops",
     [](double t) {
       const float x = t < 0.4 ? -1.0f : t < 0.6 ? -1.0f + 5.0f * static_cast<float>(t - 0.4) : 0.0f;
       return Vec3(x, 0, 0);
     },
     1.0, false},
};

class ConstructionStand : public ::testing::TestWithParam<StandCase> {};

}  // namespace

TEST_P(ConstructionStand, PaysOnlyOnceThePlayerHasStoodOnTheSiteForHalfASecond) {
  const StandCase& c = GetParam();
  MoneyRig rig(nullptr, 1000);
  Site s = AddSite(rig, "Site", 1000, SiteStats());
  s.c->standTime = 0.5f;
  rig.t.Step();
  const int steps = static_cast<int>(c.visit / kFrame);
  for (int i = 0; i < steps; ++i) {
    rig.PlacePlayer(build_test::kSitePosition + c.at(i * kFrame));
    rig.t.Step();
  }
  Leave(rig);
  rig.t.Advance(2.0);
  if (c.pays)
    EXPECT_GT(s.c->currentMoney, 0);
  else
    EXPECT_EQ(s.c->currentMoney, 0);
  EXPECT_EQ(rig.bank->stats.money + s.c->currentMoney, 1000) << "money is only moved, never lost";
}

INSTANTIATE_TEST_SUITE_P(Walks, ConstructionStand, ::testing::ValuesIn(kStandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Construction, TheFirstBillOfAStandComesHalfASecondPlusTheInitialDelayAfterTheEntry) {
  MoneyRig rig(nullptr, 1000);
  Site s = AddSite(rig, "Site", 1000, SiteStats());
  s.c->standTime = 0.5f;
  rig.t.Step();
  TimedMoneyEvents events(rig.world());
  Enter(rig);
  rig.t.Advance(0.5 + 0.5 - 0.05 + 0.3);  // stand + initialDelay, less a little, plus the flight
  EXPECT_TRUE(events.changes.empty()) << "nothing lands before the stand and the delay are over";
  rig.t.Advance(0.1);
  EXPECT_EQ(events.changes, (std::vector<int>{-10}));
}

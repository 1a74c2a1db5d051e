// A seeded random walk through two construction sites and an upgrade office: in and out of the
// triggers, several purchases in one frame, the player switched off and on (the car), money
// coming in, focus losses and restarts on the same store. After every frame the money the game
// was given is all in one place each: the balance, a site's paid amount or a bought level's price,
// both live and in the store; no site passes its price, no level passes its table.
//
// A failure names its seed; SALON_WALK_SEED=<seed> replays that one walk alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "tests/game/build/build_rig.hpp"
#include "tests/game/build/upgrade_rig.hpp"

using build_test::List;
using build_test::MakeUpgrade;
using engine::Vec3;

namespace {

// splitmix64: the same walk from a seed on every compiler and library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

constexpr int kStartBalance = 120;

struct SitePlan {
  const char* name;
  int cost;
  Vec3 at;
};
const SitePlan kSites[] = {{"SiteA", 400, {0.0f, 0.0f, 0.0f}}, {"SiteB", 160, {0.0f, 0.0f, -8.0f}}};

std::vector<game::Upgrade::PriceValue> SpeedTable() {
  return {{10, 1}, {20, 2}, {40, 4}, {60, 5}, {90, 6}, {120, 7}};
}
std::vector<game::Upgrade::PriceValue> StackTable() { return {{5, 1}, {0, 1}, {15, 2}}; }

// Fast bills, some still in the air when the next leaves, so landings and launches interleave
// with everything else.
game::Construction::Stats WalkStats() {
  game::Construction::Stats s = build_test::SiteStats();
  s.initialDelay = 0.1f;
  s.spawnDelay = 0.05f;
  s.initialMoneyTransferFrequency = 6.0f;
  s.increaseFrequencyPerTransfer = 2.0f;
  s.maxMoneyTransferFrequency = 20.0f;
  s.initialMoneyAmountPerTransfer = 3;
  s.increaseMoneyAmountPerTransfer = 2;
  s.moneyTransferTime = 0.3f;
  return s;
}

// One run of the game on the shared store.
struct Run {
  explicit Run(engine::KeyValueStore* store) : office(store, kStartBalance) {
    for (const SitePlan& site : kSites)
      sites.push_back(build_test::AddSite(office.rig, site.name, site.cost, WalkStats(), site.at));
    office.AddOffice(List(MakeUpgrade("Speed", SpeedTable()), MakeUpgrade("Stack", StackTable())));
    office.rig.world().CreateObject("SaveLoadHandler").AddComponent<game::SaveLoadHandler>();
  }
  build_test::UpgradeRig office;
  std::vector<build_test::Site> sites;
};

int Spent(const std::vector<game::Upgrade::PriceValue>& table, int levels) {
  int sum = 0;
  for (int i = 0; i < levels && i < static_cast<int>(table.size()); ++i)
    sum += table[static_cast<size_t>(i)].price;
  return sum;
}

// The money a run holds now: balance, paid into sites, spent on levels.
::testing::AssertionResult Live(Run& run, int given) {
  int total = run.office.rig.bank->stats.money;
  if (total < 0) return ::testing::AssertionFailure() << "the balance went down to " << total;
  for (const build_test::Site& s : run.sites) {
    const game::Construction& c = *s.c;
    if (c.currentMoney < 0 || c.currentMoney > c.moneyCost)
      return ::testing::AssertionFailure()
             << s.root->name << " holds " << c.currentMoney << " of " << c.moneyCost;
    if (c.built() && c.currentMoney != c.moneyCost)
      return ::testing::AssertionFailure() << s.root->name << " built with " << c.currentMoney;
    total += c.currentMoney;
  }
  for (const game::Upgrade& u : run.office.building->upgrades) {
    if (u.levelIndex < 0 || u.levelIndex > u.levelCount())
      return ::testing::AssertionFailure() << u.upgradeName << " at level " << u.levelIndex;
    total += Spent(u.priceValues, u.levelIndex);
  }
  if (total != given) return ::testing::AssertionFailure() << "live money " << total << ", given " << given;
  return ::testing::AssertionSuccess();
}

// The money the store holds: what the next run starts from.
::testing::AssertionResult Stored(engine::KeyValueStore& store, int savedGiven) {
  int total = store.GetInt("intmoney", kStartBalance);
  for (const SitePlan& site : kSites) {
    const int paid = store.GetInt(std::string("bool") + site.name, 0)
                         ? site.cost
                         : store.GetInt(std::string("int") + site.name, 0);
    if (paid < 0 || paid > site.cost)
      return ::testing::AssertionFailure() << site.name << " stored with " << paid << " of " << site.cost;
    total += paid;
  }
  total += Spent(SpeedTable(), store.GetInt("intSpeed_upgrade", 0));
  total += Spent(StackTable(), store.GetInt("intStack_upgrade", 0));
  if (total != savedGiven)
    return ::testing::AssertionFailure() << "stored money " << total << ", given " << savedGiven;
  return ::testing::AssertionSuccess();
}

void Walk(uint64_t seed, int frames) {
  SCOPED_TRACE("seed " + std::to_string(seed) + " (SALON_WALK_SEED=" + std::to_string(seed) + " replays it)");
  Random rnd(seed);
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  ASSERT_NE(store, nullptr);
  auto run = std::make_unique<Run>(store.get());
  int given = kStartBalance;       // money that came into the game in this run's history
  int savedGiven = kStartBalance;  // ... as of the last save
  bool focusLost = false;
  float lastPlayed = -1.0f;
  std::vector<std::string> log;  // the last steps, shown with a failure

  const Vec3 places[] = {
      kSites[0].at, kSites[1].at, build_test::kOfficePosition, money_test::kPlayerAway, {0.0f, 0.0f, -4.0f}};
  for (int frame = 0; frame < frames; ++frame) {
    std::ostringstream step;
    step << frame << ":";
    build_test::UpgradeRig& r = run->office;
    game::Player* player = r.rig.player;
    if (rnd.Chance(2)) {
      const int to = rnd.Below(5);
      r.rig.PlacePlayer(places[to]);
      step << " place " << to;
    }
    if (rnd.Chance(2)) {
      const bool on = !player->gameObject().activeSelf();
      player->gameObject().SetActive(on);
      step << (on ? " player on" : " player off");
    }
    if (rnd.Chance(6)) {
      const int presses = 1 + rnd.Below(3);  // several purchases in one frame
      for (int i = 0; i < presses; ++i) {
        const size_t which = static_cast<size_t>(rnd.Below(2));
        if (game::UpgradeButton* b = r.Button(which)) b->button->Click();
        step << " buy " << which;
      }
    }
    if (rnd.Chance(3)) {
      engine::Joystick::OnClick.Invoke();
      step << " stick";
    }
    if (rnd.Below(1000) < 4) {
      r.building->Open();
      step << " open";
    }
    if (rnd.Chance(2)) {
      const int gift = 1 + rnd.Below(60);
      r.rig.bank->UpdateMoney(gift);
      given += gift;
      step << " +" << gift;
    }
    if (!focusLost && rnd.Chance(3)) {
      r.rig.world().PostFocus(false);
      savedGiven = given;  // the save runs at the start of the coming frame, before anything moves
      focusLost = true;
      step << " focus lost";
    } else if (focusLost && rnd.Chance(30)) {
      r.rig.world().PostFocus(true);
      focusLost = false;
      step << " focus back";
    }
    log.push_back(step.str());
    if (log.size() > 12) log.erase(log.begin());
    r.rig.t.Step();
    // The game also saves by itself (a level bought, a site finished, every few seconds); each
    // save writes the time played, which moves on every frame.
    if (const float played = store->GetFloat("floatplayTime", -1.0f); played != lastPlayed) {
      lastPlayed = played;
      savedGiven = given;
    }

    auto recent = [&] {
      std::string s;
      for (const std::string& l : log) s += "\n  " + l;
      return s;
    };
    ASSERT_TRUE(Live(*run, given)) << "after frame " << frame << recent();
    ASSERT_TRUE(Stored(*store, savedGiven)) << "after frame " << frame << recent();

    if (rnd.Below(1000) < 3) {
      // The game is killed and started again: what it had not saved is gone.
      run.reset();
      run = std::make_unique<Run>(store.get());
      given = savedGiven;
      focusLost = false;
      log.push_back(std::to_string(frame) + ": restart");
      run->office.rig.t.Step(2);
      ASSERT_TRUE(Live(*run, given)) << "after the restart at frame " << frame << recent();
    }
  }
}

TEST(PaymentWalk, MoneyIsInExactlyOneSavedPlaceAfterEveryFrame) {
  if (const char* replay = std::getenv("SALON_WALK_SEED")) {
    Walk(std::strtoull(replay, nullptr, 10), 6000);
    return;
  }
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    Walk(seed, 3000);
    if (HasFatalFailure()) return;
  }
}

}  // namespace

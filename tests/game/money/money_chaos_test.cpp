// Random play from a seed: payments, collections, focus losses, stacks and the player switched off
// and on, stacks destroyed, the scene started again on the same store. After every frame that
// saved, the saved balance and the saved stacks must hold exactly the money put in; whenever play
// has settled, every bill out of the pool must lie on a live stack. A failure names its seed and
// frame; SALON_MONEY_SEED=<n> replays one seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "game/core/save/save_load_handler.hpp"
#include "tests/game/money/money_rig.hpp"

using engine::Vec3;
using game::MoneyPile;
using game::MoneyStacker;
using game::MoneyStackerBasic;
using money_test::MoneyRig;

namespace {

MoneyStackerBasic::Stats GridStats(bool capped) {
  MoneyStackerBasic::Stats s;
  s.hasCapacity = capped;
  s.maxHeight = 2;
  s.sizeX = 2;
  s.sizeZ = 2;
  s.itemSpacing = {0.5f, 0.1f, 0.5f};
  s.receiveDuration = 0.3f;
  s.receiveInterval = 0.05f;
  s.jumpPower = 1.0f;
  return s;
}

MoneyPile::Stats PileStats() {
  MoneyPile::Stats s;
  s.spreadDuration = 0.35f;
  s.shrinkTime = 0.4f;
  s.receiveTime = 0.3f;
  s.receiveInterval = 0.04f;
  s.jumpPower = 1.5f;
  s.minFroce = 1.5f;
  s.maxForce = 3.0f;
  s.torqueForce = 2.0f;
  return s;
}

constexpr const char* kNames[] = {"Grid", "Capped", "Pile"};
constexpr int kStartMoney[] = {30, 0, 50};
constexpr int kStartBalance = 100;

// One run of the salon corner; a new Session on the same store is the next run.
struct Session {
  explicit Session(engine::KeyValueStore& store) : rig(&store, kStartBalance) {
    stacks[0] = &rig.AddStack(kNames[0], GridStats(false), kStartMoney[0], {-4, 0, 0});
    stacks[1] = &rig.AddStack(kNames[1], GridStats(true), kStartMoney[1], {0, 0, -4});
    std::vector<Vec3> points;
    for (int i = 0; i < 6; ++i) points.push_back({0.3f * static_cast<float>(i), 0.05f, 0.0f});
    stacks[2] = &rig.AddPile(kNames[2], PileStats(), kStartMoney[2], points, {4, 0, 0});
    rig.world().CreateObject("SaveLoadHandler").AddComponent<game::SaveLoadHandler>();
  }
  MoneyStacker* Live(int i) { return stacks[i].Get(); }

  MoneyRig rig;
  engine::Ref<MoneyStacker> stacks[3];
};

int SavedTotal(engine::KeyValueStore& store) {
  int sum = store.GetInt("intmoney", 0);
  for (const char* name : kNames) sum += store.GetInt(std::string("int") + name + "money", 0);
  return sum;
}

// Bills out of the pool that no live stack lists.
int StrayBills(Session& s) {
  std::set<const engine::GameObject*> listed;
  for (int i = 0; i < 3; ++i) {
    MoneyStacker* m = s.Live(i);
    if (!m) continue;
    const auto* grid = dynamic_cast<MoneyStackerBasic*>(m);
    const auto& bills = grid ? grid->moneyStack : static_cast<MoneyPile*>(m)->moneyStack;
    for (const auto& b : bills)
      if (b) listed.insert(b.Get());
  }
  int strays = 0;
  for (engine::GameObject* bill : s.rig.Bills())
    if (bill->activeSelf() && !listed.count(bill)) ++strays;
  return strays;
}

// Plays `frames` frames from `seed`; returns an empty string or what went wrong first.
std::string Play(uint32_t seed, int frames) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  if (!store) return "no store";
  std::mt19937 rng(seed);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

  int total = kStartBalance + kStartMoney[0] + kStartMoney[1] + kStartMoney[2];
  auto session = std::make_unique<Session>(*store);
  session->rig.t.Step(2);
  std::ostringstream log;
  auto fail = [&](int frame, const std::string& what) {
    std::ostringstream out;
    out << "seed " << seed << ", frame " << frame << ": " << what << "\n  last moves:" << log.str();
    return out.str();
  };

  auto pay = [&](Session& s, const char* how) {
    const int i = pick(3);
    MoneyStacker* m = s.Live(i);
    if (!m) return;
    const int bills = pick(6), amount = pick(61);
    total += amount;  // a full grid flies no bills but keeps the money
    m->ReceiveMoney({0, 1, 6}, bills, amount);
    log << " " << how << "(" << kNames[i] << "," << bills << "," << amount << ")";
  };
  auto collect = [&](Session& s, const char* how) {
    const int i = pick(3);
    if (MoneyStacker* m = s.Live(i); m && m->gameObject().activeInHierarchy()) {
      m->Collect();
      log << " " << how << "(" << kNames[i] << ")";
    }
  };
  // Listeners of the balance that pay and collect from inside the credit.
  bool reenter = true;
  const engine::SubscriptionId listener = game::ResourceManager::onMoneyChanged.Subscribe([&](int) {
    if (!reenter || !session) return;
    reenter = false;
    if (chance(0.3)) collect(*session, "collectInCredit");
    if (chance(0.2)) pay(*session, "payInCredit");
    reenter = true;
  });
  struct Unsubscribe {
    engine::SubscriptionId id;
    ~Unsubscribe() { game::ResourceManager::onMoneyChanged.Unsubscribe(id); }
  } unsubscribe{listener};

  for (int frame = 0; frame < frames; ++frame) {
    Session& s = *session;
    engine::World& w = s.rig.world();
    if (chance(0.10)) pay(s, "pay");
    if (chance(0.06)) collect(s, "collect");
    if (chance(0.01)) {
      collect(s, "collect");
      collect(s, "collectSameFrame");
    }
    if (chance(0.04)) {
      // The player walks onto a stack's trigger for one frame.
      const int i = pick(3);
      if (MoneyStacker* m = s.Live(i)) {
        s.rig.PlacePlayer(m->transform().position() + Vec3(0, 0, i == 2 ? 0.0f : -1.0f));
        log << " walk(" << kNames[i] << ")";
      }
    } else {
      s.rig.PlacePlayer(money_test::kPlayerAway);
    }
    if (chance(0.03)) {
      const int i = pick(3);
      if (MoneyStacker* m = s.Live(i)) {
        m->gameObject().SetActive(!m->gameObject().activeSelf());
        log << " toggle(" << kNames[i] << ")";
      }
    }
    if (chance(0.03)) {
      s.rig.player->gameObject().SetActive(!s.rig.player->gameObject().activeSelf());
      log << " togglePlayer";
    }
    if (chance(0.004)) {
      const int i = pick(3);
      if (MoneyStacker* m = s.Live(i)) {
        w.Destroy(m->gameObject());
        log << " destroy(" << kNames[i] << ")";
      }
    }
    const bool save = chance(0.5);
    if (save) {
      w.PostFocus(false);
      w.PostFocus(true);
    }
    // The focus loss saves at the top of the frame: money paid in later in the frame (from inside
    // a credit) is not in that save yet.
    const int totalAtSave = total;
    s.rig.t.Step();
    if (save && SavedTotal(*store) != totalAtSave) {
      std::string where =
          "saved " + std::to_string(SavedTotal(*store)) + ", put in " + std::to_string(totalAtSave) + " (";
      where += "balance " + std::to_string(store->GetInt("intmoney", 0));
      for (int i = 0; i < 3; ++i) {
        where += std::string(", ") + kNames[i] + " " +
                 std::to_string(store->GetInt(std::string("int") + kNames[i] + "money", 0));
        if (MoneyStacker* m = s.Live(i)) where += " live " + std::to_string(m->SavedMoney());
      }
      return fail(frame, where + ", live balance " + std::to_string(s.rig.bank->stats.money) + ")");
    }

    if (frame % 150 == 149) {
      // Let everything land, then look for bills nobody holds.
      s.rig.player->gameObject().SetActive(true);
      s.rig.t.Advance(2.0);
      if (const int strays = StrayBills(s))
        return fail(frame, std::to_string(strays) + " bills out of the pool on no stack");
    }
    if (chance(0.01)) {
      // The next run starts from what the last focus loss saved.
      w.PostFocus(false);
      const int beforeRestart = total;
      s.rig.t.Step();
      if (SavedTotal(*store) != beforeRestart)
        return fail(frame, "saved before the restart " + std::to_string(SavedTotal(*store)));
      total = SavedTotal(*store);  // money paid from a credit after that save is lost with the run
      if (chance(0.5)) {
        // The scene goes as a scene load takes it, with everything still in flight.
        w.UnloadScene();
        w.ProcessDestroys();
        s.rig.t.Step(3);
        if (SavedTotal(*store) != total)
          return fail(frame, "saved after the scene went " + std::to_string(SavedTotal(*store)));
        log << " unload";
      }
      session.reset();
      session = std::make_unique<Session>(*store);
      session->rig.t.Step(2);
      log << " restart";
      int live = session->rig.bank->stats.money;
      for (int i = 0; i < 3; ++i) live += session->Live(i)->SavedMoney();
      if (live != total)
        return fail(frame,
                    "loaded " + std::to_string(live) + " after the restart, put in " + std::to_string(total));
    }
    std::string tail = log.str();
    if (tail.size() > 400) {
      log.str(tail.substr(tail.find(' ', tail.size() - 300)));
      log.seekp(0, std::ios::end);
    }
  }
  return {};
}

TEST(MoneyChaos, RandomPlayNeverMakesNorLosesMoneyNorStrandsABill) {
  std::vector<uint32_t> seeds;
  if (const char* one = std::getenv("SALON_MONEY_SEED")) {
    seeds.push_back(static_cast<uint32_t>(std::strtoul(one, nullptr, 10)));
  } else {
    for (uint32_t seed = 1; seed <= 12; ++seed) seeds.push_back(seed);
  }
  for (uint32_t seed : seeds) {
    const std::string problem = Play(seed, 1200);
    EXPECT_TRUE(problem.empty()) << problem;
  }
}

}  // namespace

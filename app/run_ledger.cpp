/*
 * Keeps the accounts of a run: money earned and spent, purchases with their times, and a timeline
 * with a point a minute. OnPhase waits for a ResourceManager, then Start records what was already
 * paid, built and bought. Later frames compare the scene with those records, while earnings come
 * from a money subscription. Sites and offices are held by id and resolved at each use, so one
 * that no longer resolves is skipped.
 */
#include "app/run_ledger.hpp"

#include "game/build/construction.hpp"
#include "game/build/upgrade.hpp"
#include "game/build/upgrade_building.hpp"
#include "game/money/resource_manager.hpp"
#include "game/salon/cashier.hpp"

namespace app {

namespace {

template <class T>
T* Resolve(engine::ObjectId id) {
  // Null both for an id that resolves to nothing and for an object of another type; callers test
  // for it.
  return dynamic_cast<T*>(engine::ObjectTable::Resolve(id));
}

// The prices of levels [from, to) of an upgrade.
long long PriceOfLevels(const game::Upgrade& u, int from, int to) {
  long long sum = 0;
  // Entry i is the price of going from level i to i + 1: from 1 to 3 adds entries 1 and 2. Both
  // ends are clamped to the price list.
  for (int i = std::max(from, 0); i < to && i < u.levelCount(); ++i) sum += u.priceValues[i].price;
  return sum;
}

}  // namespace

RunLedger::RunLedger(engine::World& world) : WorldService(world) {}

RunLedger::~RunLedger() {
  // The subscribed callback holds `this`, so it must not outlive the ledger. A ledger that never
  // started has nothing to remove.
  if (subscribed_) game::ResourceManager::onMoneyChanged.Unsubscribe(moneySubscription_);
}

void RunLedger::Start() {
  const game::ResourceManager* rm = game::ResourceManager::Instance();
  started_ = true;
  start_ = rm->stats.money;
  startTime_ = world().time.unscaledTime;
  std::vector<game::Construction*> sites;
  world().FindAll(sites, /*includeInactive=*/true);
  // Money paid into a site before the start is kept, so that SpentOnSites can leave it out.
  for (game::Construction* s : sites) sites_.push_back({s->objectId(), s->currentMoney, s->built()});
  std::vector<game::UpgradeBuilding*> offices;
  world().FindAll(offices, /*includeInactive=*/true);
  for (game::UpgradeBuilding* o : offices)
    for (size_t i = 0; i < o->upgrades.size(); ++i)
      upgrades_.push_back({o->objectId(), i, o->upgrades[i].levelIndex, o->upgrades[i].levelIndex});
  purchases_.reserve(256);
  // From here on every credit counts; the balance loaded before the start is `start`.
  moneySubscription_ = game::ResourceManager::onMoneyChanged.Subscribe([this](int change) {
    if (change > 0) earned_ += change;
  });
  subscribed_ = true;
  timeline_.reserve(64);
  // Needs started_ and startTime_ set above, as Now() asks for the minutes. This first point also
  // makes the timeline's size the number of the next minute due.
  timeline_.push_back(Now());
  if (onMinute) onMinute(timeline_.back());
}

void RunLedger::OnPhase(engine::FramePhase) {
  if (!started_) {
    if (game::ResourceManager::Instance()) Start();
    return;
  }
  // The quit's frame reads a scene already taken down.
  if (world().quitRequested() || !game::ResourceManager::Instance()) return;
  NotePurchases();
  // With points for minutes 0, 1 and 2 the size is 3, so the next is due at minute 3. One point at
  // most is added a frame; after a long frame the following ones catch up.
  const double next = static_cast<double>(timeline_.size());
  if (minutes() + 1e-9 >= next) {
    TimelinePoint p = Now();
    // Stamped with the whole minute, though the numbers are those of the first frame at or past
    // it.
    p.minute = next;
    timeline_.push_back(p);
    if (onMinute) onMinute(p);
  }
}

void RunLedger::NotePurchases() {
  const double seconds = world().time.unscaledTime - startTime_;
  for (SiteStart& s : sites_) {
    const auto* site = Resolve<game::Construction>(s.site);
    // Only a change counts, so sites built before the start are not purchases.
    if (!site || site->built() == s.built) continue;
    s.built = site->built();
    if (s.built) purchases_.push_back({seconds, site->gameObject().name, 1});
  }
  for (UpgradeStart& u : upgrades_) {
    const auto* office = Resolve<game::UpgradeBuilding>(u.office);
    if (!office || u.index >= office->upgrades.size()) continue;
    const game::Upgrade& up = office->upgrades[u.index];
    // One entry for each level, even when several came in one frame: seen 1 and now 3 gives
    // entries for levels 2 and 3.
    for (; u.seenLevel < up.levelIndex; ++u.seenLevel)
      purchases_.push_back({seconds, up.upgradeName, u.seenLevel + 1});
    // Matters when the level has dropped: levels bought again afterwards are then noted again.
    u.seenLevel = up.levelIndex;
  }
}

nlohmann::json RunLedger::PurchasesJson() const {
  nlohmann::json out = nlohmann::json::array();
  for (const Purchase& p : purchases_)
    out.push_back({{"time", p.seconds}, {"what", p.what}, {"level", p.level}});
  return out;
}

double RunLedger::minutes() const { return started_ ? (world().time.unscaledTime - startTime_) / 60.0 : 0.0; }

long long RunLedger::SpentOnSites() const {
  long long sum = 0;
  for (const SiteStart& s : sites_)
    if (const auto* site = Resolve<game::Construction>(s.site)) sum += site->currentMoney - s.paid;
  return sum;
}

long long RunLedger::SpentOnUpgrades() const {
  long long sum = 0;
  for (const UpgradeStart& u : upgrades_)
    if (const auto* office = Resolve<game::UpgradeBuilding>(u.office);
        office && u.index < office->upgrades.size()) {
      const game::Upgrade& up = office->upgrades[u.index];
      // Counts from the level at the start, which stays fixed, not from seenLevel, which
      // NotePurchases moves along.
      sum += PriceOfLevels(up, u.level, up.levelIndex);
    }
  return sum;
}

// Takes totals from the live scene, inactive objects included, so sites and upgrade levels from
// before the start are in them.
TimelinePoint RunLedger::Now() const {
  TimelinePoint p;
  p.minute = minutes();
  if (const game::ResourceManager* rm = game::ResourceManager::Instance()) p.balance = rm->stats.money;
  std::vector<game::Cashier*> desks;
  world().FindAll(desks, true);
  for (const game::Cashier* d : desks) p.served += d->customersServed;
  std::vector<game::Construction*> sites;
  world().FindAll(sites, true);
  for (const game::Construction* s : sites) p.sitesBuilt += s->built() ? 1 : 0;
  std::vector<game::UpgradeBuilding*> offices;
  world().FindAll(offices, true);
  for (const game::UpgradeBuilding* o : offices)
    for (const game::Upgrade& u : o->upgrades) p.upgradeLevels += u.levelIndex;
  return p;
}

nlohmann::json RunLedger::LedgerJson() const {
  if (!started_) return nullptr;
  return {{"start", start_},
          {"earned", earned_},
          {"spentOnSites", SpentOnSites()},
          {"spentOnUpgrades", SpentOnUpgrades()}};
}

nlohmann::json RunLedger::TimelineJson() const {
  nlohmann::json out = nlohmann::json::array();
  for (const TimelinePoint& p : timeline_)
    out.push_back({{"minute", p.minute},
                   {"balance", p.balance},
                   {"served", p.served},
                   {"sitesBuilt", p.sitesBuilt},
                   {"upgradeLevels", p.upgradeLevels}});
  return out;
}

}  // namespace app

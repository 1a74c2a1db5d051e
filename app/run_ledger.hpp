#pragma once
// The run's money ledger and its minute-by-minute timeline, for the report and the chart.
//
// Guarantees. `start` is the balance at the end of the first frame that has a balance; from then
// on `earned` adds every positive change the balance announces, `spentOnSites` is what the sites
// were paid since (their own paid amounts against the ones at start) and `spentOnUpgrades` the
// prices of the levels bought since (levels against the ones at start). The four come from
// different places, so the balance equals start + earned - spentOnSites - spentOnUpgrades only
// when no money is lost or made on the way. One timeline point is taken at the start and at each
// full simulated minute after it (unscaled time, so a debug speed-up does not stretch it). Every
// purchase of the run (a site finished, a level bought) is listed with its time in seconds from
// the start, as the frame that shows it ends.
// Assumptions. One gameplay scene for the run; sites and upgrade offices are there (active or
// not) at the first frame.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/timeline_chart.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

namespace app {

class RunLedger final : public engine::WorldService {
 public:
  explicit RunLedger(engine::World& world);
  ~RunLedger() override;
  uint32_t Phases() const override { return engine::PhaseBit(engine::FramePhase::EndOfFrame); }
  // Before the bot acts on the frame, so the timeline shows the frame the bot saw.
  int Order() const override { return -10; }
  void OnPhase(engine::FramePhase phase) override;

  bool started() const { return started_; }
  long long start() const { return start_; }
  long long earned() const { return earned_; }
  long long SpentOnSites() const;
  long long SpentOnUpgrades() const;
  // What the scene shows now.
  TimelinePoint Now() const;
  const std::vector<TimelinePoint>& timeline() const { return timeline_; }
  double minutes() const;

  nlohmann::json LedgerJson() const;
  nlohmann::json TimelineJson() const;
  nlohmann::json PurchasesJson() const;

  struct Purchase {
    double seconds = 0;
    std::string what;  // the site's object name, or the upgrade's name
    int level = 0;     // the level bought; 1 for a site
  };
  const std::vector<Purchase>& purchases() const { return purchases_; }

  // Called with each new timeline point (the progress display hooks in here).
  std::function<void(const TimelinePoint&)> onMinute;

 private:
  void Start();

  bool started_ = false;
  long long start_ = 0, earned_ = 0;
  double startTime_ = 0;
  void NotePurchases();

  struct SiteStart {
    engine::ObjectId site;
    int paid = 0;
    bool built = false;  // as last seen
  };
  struct UpgradeStart {
    engine::ObjectId office;
    size_t index = 0;
    int level = 0;
    int seenLevel = 0;  // as last seen
  };
  std::vector<Purchase> purchases_;
  std::vector<SiteStart> sites_;
  std::vector<UpgradeStart> upgrades_;
  std::vector<TimelinePoint> timeline_;
  engine::SubscriptionId moneySubscription_ = 0;
  bool subscribed_ = false;
};

}  // namespace app

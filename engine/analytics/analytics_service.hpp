#pragma once
// The world's analytics: the game-analytics and publisher services the game reports to, and a
// count of every call by name for run reports.
//
// Guarantees. Every call is counted, in the order made, whether or not a service is attached, and
// then handed to the attached service of its kind at once, on the caller's thread. Nothing is
// dropped, batched or reordered here; what a service does with a call is its own business.
//
// Assumptions. Whoever runs the world (the app, a test) attaches the services and keeps them
// alive for as long as the world may report; the game holds no service of its own and reaches
// this one through CurrentAnalytics(). The service outlives scene loads, as the reporting
// component that survives them expects. Main thread only.
//
// Algorithm and data. Each interface method builds the call's record once for its count name and
// forwards the original arguments; the counts are an ordered map from name to number, so a
// report lists them in a stable order.
#include <map>
#include <string>

#include "engine/analytics/analytics_call.hpp"
#include "engine/analytics/game_analytics.hpp"
#include "engine/analytics/publisher_analytics.hpp"
#include "engine/core/world.hpp"

namespace engine {

class AnalyticsService : public WorldService, public GameAnalytics, public PublisherAnalytics {
 public:
  explicit AnalyticsService(World& world) : WorldService(world) {}

  // Either may be null (calls are then only counted). Neither is owned; both must outlive the
  // world or be detached first.
  void Attach(GameAnalytics* gameAnalytics, PublisherAnalytics* publisher);

  // Call name -> how many times it was made (see AnalyticsCall::CountName).
  const std::map<std::string, int>& counts() const { return counts_; }

  void Initialize() override;
  void NewDesignEvent(const std::string& eventName) override;
  void NewDesignEvent(const std::string& eventName, float value) override;
  void GameplayStarted() override;
  void TutorialStepStarted(int tutorialIndex) override;
  void TutorialStepCompleted() override;
  void TrackProgressionEvent(ProgressionStatus status, const std::string& name, int value) override;

 private:
  void Count(const AnalyticsCall& call) { ++counts_[call.CountName()]; }
  void CountDesignEvent(const std::string& eventName);
  GameAnalytics* game_ = nullptr;
  PublisherAnalytics* publisher_ = nullptr;
  std::map<std::string, int> counts_;
};

// The current world's analytics service (created on first use); null without a world.
AnalyticsService* CurrentAnalytics();

}  // namespace engine

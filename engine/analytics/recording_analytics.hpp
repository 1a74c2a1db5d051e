#pragma once
// Services that keep every call in memory, in order: tests and headless runs without a data
// folder use them in place of the real ones.
#include <vector>

#include "engine/analytics/analytics_call.hpp"
#include "engine/analytics/game_analytics.hpp"
#include "engine/analytics/publisher_analytics.hpp"

namespace engine {

// Turns each call of either interface into an AnalyticsCall and hands it to Record.
class AnalyticsCallSink : public GameAnalytics, public PublisherAnalytics {
 public:
  void Initialize() override;
  void NewDesignEvent(const std::string& eventName) override;
  void NewDesignEvent(const std::string& eventName, float value) override;

  void GameplayStarted() override;
  void TutorialStepStarted(int tutorialIndex) override;
  void TutorialStepCompleted() override;
  void TrackProgressionEvent(ProgressionStatus status, const std::string& name, int value) override;

 protected:
  virtual void Record(AnalyticsCall call) = 0;
};

class RecordingAnalytics : public AnalyticsCallSink {
 public:
  std::vector<AnalyticsCall> calls;

 protected:
  void Record(AnalyticsCall call) override { calls.push_back(std::move(call)); }
};

}  // namespace engine

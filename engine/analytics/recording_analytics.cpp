/*
 * Turns calls of both analytics interfaces into one record shape and passes each to the virtual
 * Record, where a subclass decides what becomes of it.
 */
#include "engine/analytics/recording_analytics.hpp"

namespace engine {

using Json = nlohmann::json;

void AnalyticsCallSink::Initialize() { Record({"gameAnalytics", "Initialize", Json::array()}); }
void AnalyticsCallSink::NewDesignEvent(const std::string& eventName) {
  Record({"gameAnalytics", "NewDesignEvent", Json::array({eventName})});
}
void AnalyticsCallSink::NewDesignEvent(const std::string& eventName, float value) {
  // The float is widened to double, so 0.1f prints as 0.10000000149011612.
  Record({"gameAnalytics", "NewDesignEvent", Json::array({eventName, value})});
}
void AnalyticsCallSink::GameplayStarted() { Record({"publisher", "GameplayStarted", Json::array()}); }
void AnalyticsCallSink::TutorialStepStarted(int tutorialIndex) {
  Record({"publisher", "TutorialStepStarted", Json::array({tutorialIndex})});
}
void AnalyticsCallSink::TutorialStepCompleted() {
  Record({"publisher", "TutorialStepCompleted", Json::array()});
}
void AnalyticsCallSink::TrackProgressionEvent(ProgressionStatus status, const std::string& name, int value) {
  // Argument order matters to CountName: Complete, "L1", 3 becomes ["Complete", "L1", 3], with the
  // name at index 1.
  Record({"publisher", "TrackProgressionEvent", Json::array({ProgressionStatusName(status), name, value})});
}

}  // namespace engine

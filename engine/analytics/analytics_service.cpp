/*
 * Tallies each analytics call under its count name, then passes the original arguments to the
 * attached service of that kind. The count comes first and does not depend on the pointer, so a
 * null service still leaves a full tally. The records built here serve only to form the name and
 * are then dropped.
 */
#include "engine/analytics/analytics_service.hpp"

namespace engine {

using Json = nlohmann::json;

void AnalyticsService::Attach(GameAnalytics* gameAnalytics, PublisherAnalytics* publisher) {
  game_ = gameAnalytics;
  publisher_ = publisher;
}

void AnalyticsService::Initialize() {
  Count({"gameAnalytics", "Initialize", Json::array()});
  if (game_) game_->Initialize();
}
void AnalyticsService::NewDesignEvent(const std::string& eventName) {
  Count({"gameAnalytics", "NewDesignEvent", Json::array({eventName})});
  if (game_) game_->NewDesignEvent(eventName);
}
void AnalyticsService::NewDesignEvent(const std::string& eventName, float value) {
  // The value is left out because the count name ignores it: both overloads with "Shop" add to the
  // key "Shop".
  Count({"gameAnalytics", "NewDesignEvent", Json::array({eventName})});
  if (game_) game_->NewDesignEvent(eventName, value);
}
void AnalyticsService::GameplayStarted() {
  Count({"publisher", "GameplayStarted", Json::array()});
  if (publisher_) publisher_->GameplayStarted();
}
void AnalyticsService::TutorialStepStarted(int tutorialIndex) {
  Count({"publisher", "TutorialStepStarted", Json::array()});
  if (publisher_) publisher_->TutorialStepStarted(tutorialIndex);
}
void AnalyticsService::TutorialStepCompleted() {
  Count({"publisher", "TutorialStepCompleted", Json::array()});
  if (publisher_) publisher_->TutorialStepCompleted();
}
void AnalyticsService::TrackProgressionEvent(ProgressionStatus status, const std::string& name, int value) {
  // CountName reads the name at index 1, so the status must stay first; Start and Complete of "L1"
  // both count under "publisher.TrackProgressionEvent: L1".
  Count({"publisher", "TrackProgressionEvent", Json::array({ProgressionStatusName(status), name})});
  if (publisher_) publisher_->TrackProgressionEvent(status, name, value);
}

AnalyticsService* CurrentAnalytics() {
  World* w = World::Current();
  return w ? &w->Service<AnalyticsService>() : nullptr;
}

}  // namespace engine

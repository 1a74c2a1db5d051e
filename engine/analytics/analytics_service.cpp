/*
 * Counts each call under a name, then passes it to the service of its kind if one is attached.
 * Most calls go through Count, which builds an AnalyticsCall to get the name; design events take a
 * shorter way that writes to the same counts_ map. Counting comes before the null test, so reports
 * stay complete with nothing attached.
 */
#include "engine/analytics/analytics_service.hpp"

#include <cstdint>
#include <string_view>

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
namespace {
// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(std::string_view text) {
  // Smallest code point for each number of continuation bytes; anything less is overlong, so C0
  // 80, which decodes to 0, fails against 0x80.
  static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t more = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) {
      more = 1, cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, cp = c & 0x07u;
    } else {
      return false;
    }
    // Must precede the loop, which would otherwise read past the end of a sequence that is cut
    // short.
    if (text.size() - i <= more) return false;  // cut short
    for (size_t k = 1; k <= more; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (d & 0x3Fu);
    }
    if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}
}  // namespace

// A design event whose name is already valid text is counted under the name as it is, without
// building the call: the play-time event comes every minute for as long as the game runs.
void AnalyticsService::CountDesignEvent(const std::string& eventName) {
  // Invalid bytes take the slower way, where CountName replaces them so that the key can go into a
  // JSON report.
  if (!IsUtf8(eventName)) {
    Count({"gameAnalytics", "NewDesignEvent", Json::array({eventName})});
    return;
  }
  if (auto it = counts_.find(eventName); it != counts_.end())
    ++it->second;
  else
    counts_.emplace(eventName, 1);
}

void AnalyticsService::NewDesignEvent(const std::string& eventName) {
  CountDesignEvent(eventName);
  if (game_) game_->NewDesignEvent(eventName);
}
void AnalyticsService::NewDesignEvent(const std::string& eventName, float value) {
  CountDesignEvent(eventName);
  if (game_) game_->NewDesignEvent(eventName, value);
}
void AnalyticsService::GameplayStarted() {
  Count({"publisher", "GameplayStarted", Json::array()});
  if (publisher_) publisher_->GameplayStarted();
}
void AnalyticsService::TutorialStepStarted(int tutorialIndex) {
  // The index is left out because CountName would ignore it: every step counts under one key.
  Count({"publisher", "TutorialStepStarted", Json::array()});
  if (publisher_) publisher_->TutorialStepStarted(tutorialIndex);
}
void AnalyticsService::TutorialStepCompleted() {
  Count({"publisher", "TutorialStepCompleted", Json::array()});
  if (publisher_) publisher_->TutorialStepCompleted();
}
void AnalyticsService::TrackProgressionEvent(ProgressionStatus status, const std::string& name, int value) {
  // CountName reads the name from args[1], so the status must stay first.
  Count({"publisher", "TrackProgressionEvent", Json::array({ProgressionStatusName(status), name})});
  if (publisher_) publisher_->TrackProgressionEvent(status, name, value);
}

AnalyticsService* CurrentAnalytics() {
  World* w = World::Current();
  return w ? &w->Service<AnalyticsService>() : nullptr;
}

}  // namespace engine

/*
 * Turns gameplay moments into design, tutorial and progression events on the engine's analytics
 * service. The first component created claims a static reference, and the reporting calls return
 * early on any other copy, so a second one cannot double the counts. Calls wired in a scene enter
 * through the registered operations, which hop to the live instance before reporting. Tutorial and
 * custom event names get their category prefix on the way out, while a routine started once
 * reports the minutes played.
 */
#include "game/analytics/tovin_events_manager.hpp"

#include <cmath>
#include <limits>

#include "engine/analytics/analytics_service.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {
// Each name's position equals its enum value (none 0, Tutorial 1, Other 2), so a new category
// needs its name at the matching place.
template <>
struct EnumNames<game::TovinEventsManager::EventCategories> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"none", "Tutorial", "Other"};
    return &names;
  }
};
}  // namespace engine

namespace game {

namespace {
engine::AnalyticsService& Analytics() { return *engine::CurrentAnalytics(); }
}  // namespace

void TovinEventsManager::OnCreate() {
  // An empty reference lets this object claim the role below.
  if (instance_.Get() && instance_.Get() != this) {
    // A copy (the scene loaded again) stays only as a switched-off stand-in: it never starts and
    // reports nothing of its own, but the scene's designer calls are wired to its object and
    // would otherwise go nowhere; they are passed on to the live instance (Live). Its object
    // and the object's other components (the save handler) are left alone.
    SetEnabled(false);
    return;
  }
  // Claimed before anything is reported, because every IsLive check compares against this
  // reference.
  instance_ = this;
  Analytics().Initialize();
  gameObject().surviveSceneLoads = true;
}

// With no instance claimed this returns the caller itself, whose own IsLive check then drops the
// call.
TovinEventsManager& TovinEventsManager::Live() {
  TovinEventsManager* live = instance_.Get();
  return live ? *live : *this;
}

void TovinEventsManager::OnStart() {
  if (!IsLive()) return;
  CallGameplayStarted();
  StartPlayTimeForAnalytics();
}

void TovinEventsManager::OnDestroy() {
  // Only the holder clears the reference; a copy destroyed with its scene would otherwise silence
  // the first instance. Once cleared, the next component created can claim it.
  if (IsLive()) instance_ = nullptr;
}

void TovinEventsManager::CallGameplayStarted() {
  if (!IsLive()) return;
  Analytics().GameplayStarted();
  Analytics().NewDesignEvent("GameplayStarted");
}

void TovinEventsManager::CallTutorialStepStarted(int activeTutorialIndex,
                                                 const std::string& tutorialStepName) {
  if (!IsLive()) return;
  Analytics().TutorialStepStarted(activeTutorialIndex);
  Analytics().NewDesignEvent(GetFixedString(tutorialStepName, EventCategories::Tutorial));
}

void TovinEventsManager::CallTutorialStepStarted(const std::string& tutorialStepName) {
  if (!IsLive()) return;
  // Post-increment: the first step goes out as 0, the second as 1. Steps started with an explicit
  // index do not advance this counter.
  CallTutorialStepStarted(designerStepsStarted_++, tutorialStepName);
}

void TovinEventsManager::CallTutorialStepCompleted(const std::string& tutorialStepName) {
  if (!IsLive()) return;
  Analytics().TutorialStepCompleted();
  Analytics().NewDesignEvent(GetFixedString(tutorialStepName, EventCategories::Tutorial));
}

void TovinEventsManager::StartPlayTimeForAnalytics() {
  if (!IsLive() || playtimeProgressionStarted) return;
  // Set before the routine starts, so a second call, from OnStart or a designer, adds no second
  // loop reporting the same minutes.
  playtimeProgressionStarted = true;
  StartRoutine(PlayTime());
}

engine::Routine TovinEventsManager::PlayTime() {
  int playTime = 0;
  for (;;) {
    co_await engine::WaitForSecondsRealtime{60};
    // Counted after the wait, so the first event, "PlayTimeReached: 1", follows a full 60 seconds.
    ++playTime;
    Analytics().NewDesignEvent("PlayTimeReached: " + std::to_string(playTime));
  }
}

void TovinEventsManager::CallProgressionEvent(const std::string& /*lvlName*/, int levelIndex) {
  if (!IsLive()) return;
  Analytics().NewDesignEvent("LevelReached: " + std::to_string(levelIndex));
}

void TovinEventsManager::CustomEvent(float value, const std::string& eventName,
                                     EventCategories eventCategory) {
  if (!IsLive()) return;
  const std::string name = GetFixedString(eventName, eventCategory);
  Analytics().NewDesignEvent(name, value);
  // A value of 2.7 for "Shop" under Other goes out above as "Other: Shop" with 2.7, and here with
  // 2.
  Analytics().TrackProgressionEvent(engine::ProgressionStatus::Start, name, ToWholeNumber(value));
}

void TovinEventsManager::CustomEvent(const std::string& eventName, EventCategories eventCategory) {
  if (!IsLive()) return;
  const std::string name = GetFixedString(eventName, eventCategory);
  Analytics().NewDesignEvent(name);
  Analytics().TrackProgressionEvent(engine::ProgressionStatus::Start, name, 0);
}

std::string TovinEventsManager::GetFixedString(const std::string& eventName, EventCategories eventCategory) {
  switch (eventCategory) {
    case EventCategories::Tutorial:
      return "Tutorial: " + eventName;
    case EventCategories::Other:
      return "Other: " + eventName;
    case EventCategories::none:
      break;
  }
  return eventName;
}

int TovinEventsManager::ToWholeNumber(float value) {
  // NaN fails both range comparisons below and would reach the int cast, which is undefined for
  // it.
  if (std::isnan(value)) return 0;
  constexpr double kMax = std::numeric_limits<int>::max();
  constexpr double kMin = std::numeric_limits<int>::min();
  // Double holds both int limits exactly, where float would round 2147483647 up to 2147483648.
  // Truncation goes toward zero, so -2.7 gives -2.
  const double v = std::trunc(static_cast<double>(value));
  if (v >= kMax) return std::numeric_limits<int>::max();
  if (v <= kMin) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

void RegisterTovinEventsManagerType() {
  using M = TovinEventsManager;
  // Designer calls take one argument at most: the custom events wired from the scene go out
  // under the Other category, the progression event with its level index. Each goes to the live
  // instance: after a reload the scene's own copy only stands in for it.
  engine::RegisterComponent<M>("TovinEventsManager")
      .Field("playtimeProgressionStarted", &M::playtimeProgressionStarted)
      .Op("CallGameplayStarted", std::function<void(M&, const engine::OpArg&)>(
                                     [](M& m, const engine::OpArg&) { m.Live().CallGameplayStarted(); }))
      .Op("StartPlayTimeForAnalytics",
          std::function<void(M&, const engine::OpArg&)>(
              [](M& m, const engine::OpArg&) { m.Live().StartPlayTimeForAnalytics(); }))
      .Op("CallProgressionEvent",
          std::function<void(M&, const engine::OpArg&)>([](M& m, const engine::OpArg& arg) {
            // Null when the argument holds another type; the level is then reported as 0.
            const int* level = std::get_if<int>(&arg);
            m.Live().CallProgressionEvent("", level ? *level : 0);
          }))
      .Op("CustomEvent", std::function<void(M&, const engine::OpArg&)>([](M& m, const engine::OpArg& arg) {
            // An argument that is not a string gives an empty name, so only the category prefix is
            // sent.
            const std::string* name = std::get_if<std::string>(&arg);
            m.Live().CustomEvent(name ? *name : std::string(), M::EventCategories::Other);
          }))
      .Op("CallTutorialStepStarted",
          std::function<void(M&, const engine::OpArg&)>([](M& m, const engine::OpArg& arg) {
            const std::string* name = std::get_if<std::string>(&arg);
            m.Live().CallTutorialStepStarted(name ? *name : std::string());
          }))
      .Op("CallTutorialStepCompleted",
          std::function<void(M&, const engine::OpArg&)>([](M& m, const engine::OpArg& arg) {
            const std::string* name = std::get_if<std::string>(&arg);
            m.Live().CallTutorialStepCompleted(name ? *name : std::string());
          }));
}

}  // namespace game

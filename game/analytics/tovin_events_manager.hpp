#pragma once
// The one place gameplay moments go out to the two analytics services. The first instance lives
// for the rest of the program (it survives scene loads); a later copy switches itself off and
// reports nothing of its own, so "GameplayStarted" goes out once per run and the minutes of play
// are never counted twice. The copy stays on its object only so that the designer calls wired to
// it reach the first instance.
#include <string>

#include "engine/core/component.hpp"

namespace game {

class TovinEventsManager : public engine::Component {
 public:
  enum class EventCategories { none = 0, Tutorial = 1, Other = 2 };

  static TovinEventsManager* instance() { return instance_.Get(); }
  bool playtimeProgressionStarted = false;

  void CallGameplayStarted();
  void CallTutorialStepStarted(int activeTutorialIndex, const std::string& tutorialStepName);
  // The designer's form, which carries only the step name: steps are numbered in the order they
  // start, from 0.
  void CallTutorialStepStarted(const std::string& tutorialStepName);
  void CallTutorialStepCompleted(const std::string& tutorialStepName);
  void StartPlayTimeForAnalytics();
  void CallProgressionEvent(const std::string& lvlName, int levelIndex);
  void CustomEvent(float value, const std::string& eventName, EventCategories eventCategory);
  void CustomEvent(const std::string& eventName, EventCategories eventCategory);

  // "Tutorial: name", "Other: name", or the name itself for `none`.
  static std::string GetFixedString(const std::string& eventName, EventCategories eventCategory);
  // The whole-number part of a value for services that take ints: NaN is 0, and values past the
  // int range stop at its ends.
  static int ToWholeNumber(float value);

  // The instance that reports: this one, or for a copy standing in on a reloaded scene's object,
  // the first one. Designer-wired calls go through it, so they reach the services whichever
  // copy the scene wired them to.
  TovinEventsManager& Live();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Routine PlayTime();
  // False on a copy that removed itself: it must report nothing, whoever calls it.
  bool IsLive() const { return instance_.Get() == this; }
  int designerStepsStarted_ = 0;
  static inline engine::Ref<TovinEventsManager> instance_;
};

// Registers TovinEventsManager with the engine; register_analytics_types.cpp calls it.
void RegisterTovinEventsManagerType();

}  // namespace game

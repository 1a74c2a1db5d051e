#pragma once
// The one quest panel, shared by every quest: it shows whichever quest was set up or updated last.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/tween/tween_handle.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class QuestData;

class QuestDisplay : public engine::Component {
 public:
  engine::Ref<engine::Text> stepsTxt;
  engine::Ref<engine::Text> descriptionTxt;
  engine::Ref<engine::Image> filler;
  engine::Ref<engine::Image> icon;
  int maxSteps = 0;

  void SetUp(const QuestData& questData, int initialSteps);
  void UpdateUI(int completedSteps);
  void Show();
  void Hide();

  // The quest the panel was last set up for, so a quest hides the panel only while it is its own.
  const QuestData* shownQuest() const { return shown_.Get(); }
  // Share of the goal done, as the bar shows it: a goal of 0 steps or less is full.
  static float Progress(int completedSteps, int maxSteps);

 private:
  engine::Ref<const QuestData> shown_;
  engine::TweenHandle fillTween_;
};

// Registers QuestDisplay with the engine; register_guidance_types.cpp calls it.
void RegisterQuestDisplayType();

}  // namespace game

/*
 * Fills the panel's texts, icon and bar from a quest's data, then moves the bar as steps are done.
 * SetUp stores the goal that later UpdateUI calls divide by, so it comes first for a new quest.
 * Both cancel the tween in fillTween_ before changing the fill, so two never drive the bar at
 * once.
 */
#include "game/guidance/quest_display.hpp"

#include <string>

#include "engine/core/field_codec.hpp"
#include "engine/core/game_object.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/guidance/quest_data.hpp"

namespace game {

namespace {
std::string StepsText(int done, int needed) { return std::to_string(done) + "/" + std::to_string(needed); }
}  // namespace

// The casts keep the fraction: 3 of 4 steps gives 0.75, where int division would give 0.
float QuestDisplay::Progress(int completedSteps, int maxSteps) {
  if (maxSteps <= 0) return 1.0f;
  return static_cast<float>(completedSteps) / static_cast<float>(maxSteps);
}

void QuestDisplay::SetUp(const QuestData& questData, int initialSteps) {
  shown_ = &questData;
  maxSteps = questData.steps;
  if (engine::Image* i = icon.Get()) i->sprite = questData.icon;
  if (engine::Text* t = descriptionTxt.Get()) t->SetText(questData.description);
  if (engine::Text* t = stepsTxt.Get()) t->SetText(StepsText(initialSteps, maxSteps));
  // A tween still running for the previous quest would write its values over the fill set next.
  engine::Tweens::Kill(fillTween_);
  if (engine::Image* f = filler.Get()) f->SetFillAmount(Progress(initialSteps, maxSteps));
}

void QuestDisplay::UpdateUI(int completedSteps) {
  if (engine::Text* t = stepsTxt.Get()) t->SetText(StepsText(completedSteps, maxSteps));
  engine::Image* f = filler.Get();
  if (!f) return;
  engine::Tweens::Kill(fillTween_);
  engine::Ref<engine::Image> target = f;
  // Starts from the bar's present fill, so an update that interrupts another goes on without a
  // jump. The lambdas check the Ref because the image may be gone before the tween ends.
  fillTween_ = engine::Tweens::To([target] { return target.Get() ? target.Get()->fillAmount() : 0.0f; },
                                  [target](float v) {
                                    if (engine::Image* img = target.Get()) img->SetFillAmount(v);
                                  },
                                  Progress(completedSteps, maxSteps), 0.2f);
}

void QuestDisplay::Show() { gameObject().SetActive(true); }
void QuestDisplay::Hide() { gameObject().SetActive(false); }

void RegisterQuestDisplayType() {
  engine::RegisterComponent<QuestDisplay>("QuestDisplay")
      .Field("stepsTxt", &QuestDisplay::stepsTxt)
      .Field("descriptionTxt", &QuestDisplay::descriptionTxt)
      .Field("filler", &QuestDisplay::filler)
      .Field("icon", &QuestDisplay::icon)
      .Field("maxSteps", &QuestDisplay::maxSteps)
      .Op("Show", &QuestDisplay::Show)
      .Op("Hide", &QuestDisplay::Hide);
}

}  // namespace game

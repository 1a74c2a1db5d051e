/*
 * Points the ground arrow at the next thing worth doing once no tutorial runs. OnUpdate asks the
 * rules stage at intervals and keeps the answer in found_ and point_, which drive the arrow on the
 * frames between.
 */
#include "game/guidance/next_step_hint.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/fx/guide_arrow_renderer.hpp"
#include "game/guidance/goal_stage.hpp"
#include "game/guidance/tutorial_controller.hpp"

namespace game {

void NextStepHint::OnUpdate() {
  engine::GuideArrowRenderer* a = arrow.Get();
  GoalStage* r = rules.Get();
  if (!a || !r) return;
  const TutorialController* tutorial = TutorialController::Instance();
  const bool tutorialRuns = tutorial && !tutorial->removed();
  if (tutorialRuns) {
    a->visible = false;
    sinceLook_ = 1e9f;  // the first frame after it looks at once
    return;
  }
  sinceLook_ += world().time.deltaTime;
  if (sinceLook_ >= lookInterval) {
    // With the default interval of 0.25 s, 60 frames a second give about one look in 15 frames;
    // until the next look the arrow may show a thing already done.
    sinceLook_ = 0.0f;
    found_ = r->NextThingToDo(point_);
  }
  a->visible = found_;
  if (found_) a->SetTarget(point_);
}

void RegisterNextStepHintType() {
  engine::RegisterComponent<NextStepHint>("NextStepHint")
      .Field("rules", &NextStepHint::rules)
      .Field("arrow", &NextStepHint::arrow)
      .Field("lookInterval", &NextStepHint::lookInterval)
      .Min(0.0f);
}

}  // namespace game

#include "game/guidance/next_step_hint.hpp"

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
    sinceLook_ = 0.0f;
    found_ = r->NextThingToDo(point_);
  }
  a->visible = found_;
  if (found_) a->SetTarget(point_);
}

}  // namespace game

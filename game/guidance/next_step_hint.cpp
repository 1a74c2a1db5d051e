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
  engine::Vec3 point;
  const bool show = !tutorialRuns && r->NextThingToDo(point);
  a->visible = show;
  if (show) a->SetTarget(point);
}

}  // namespace game

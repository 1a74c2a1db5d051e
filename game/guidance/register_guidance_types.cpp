/*
 * Gathers the registration of the guide, tutorial and quest types into one call.
 */
#include "game/guidance/register_guidance_types.hpp"

#include "game/guidance/achivement_system.hpp"
#include "game/guidance/ceo.hpp"
#include "game/guidance/ceo_task.hpp"
#include "game/guidance/goal_stage.hpp"
#include "game/guidance/next_step_hint.hpp"
#include "game/guidance/quest.hpp"
#include "game/guidance/quest_display.hpp"
#include "game/guidance/tutorial_controller.hpp"
#include "game/guidance/tutorial_stage.hpp"

namespace game {

// Nothing here finds types by itself: a new guidance type needs its own call added.
void RegisterGuidanceTypes() {
  RegisterCeoTaskType();
  RegisterCeoTypes();
  RegisterTutorialControllerType();
  // TutorialStage is abstract, so its fields are registered through concrete stages such as this
  // one.
  RegisterExampleStageType();
  RegisterGoalStageType();
  RegisterNextStepHintType();
  RegisterQuestTypes();
  RegisterQuestDisplayType();
  RegisterAchivementSystemType();
}

}  // namespace game

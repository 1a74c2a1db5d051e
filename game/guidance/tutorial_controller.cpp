#include "game/guidance/tutorial_controller.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/guidance/tutorial_stage.hpp"

namespace game {

TutorialStage* TutorialController::StageAt(int index) const {
  if (index < 0 || index >= static_cast<int>(stages.size())) return nullptr;
  return stages[static_cast<size_t>(index)].Get();
}

void TutorialController::OnCreate() {
  Singleton<TutorialController>::OnCreate();
  if (!IsRegisteredInstance()) {
    removed_ = true;
    return;
  }
  // The switch comes first: a disabled tutorial must not depend on its stages being sound.
  Settings* settings = DataManager::GetSettings();
  if (!settings || !settings->enableTutorial) {
    CompleteAll();
    return;
  }
  for (size_t i = 0; i < stages.size(); ++i)
    if (!stages[i].Get())
      SetupReport::Problem(*this, "TutorialController", "stage " + std::to_string(i) + " is missing",
                           "the tutorial ends before it");
  TutorialStage* first = StageAt(currentStageIndex < 0 ? 0 : currentStageIndex);
  if (!first) {  // no stages (or a designer index past them): nothing to teach
    CompleteAll();
    return;
  }
  // Every stage's state, built now from the first one asked for, so the chain stands before any
  // load picks a stage. The machine itself starts at the first frame tick, in the stage the load
  // left (or this one): a restart enters the saved stage alone, never the first one on the way.
  first->GetFsmState();
}

void TutorialController::StartMachine() {
  if (currentStageIndex < 0) currentStageIndex = 0;
  TutorialStage* stage = StageAt(currentStageIndex);
  if (!stage) {
    CompleteAll();
    return;
  }
  fsm = std::make_unique<FiniteStateMachine>(stage->GetFsmState());
}

void TutorialController::OnUpdate() {
  if (removed_) return;
  if (!fsm) StartMachine();
  if (!fsm) return;
  fsm->Execute(fsm->Tick());
  if (!removed_) FollowCurrentStage();
}

// The arrow (and a marker that asks to) follows what the current stage points at: customers
// walk, and what is worth doing next changes as the player works.
void TutorialController::FollowCurrentStage() {
  TutorialStage* stage = StageAt(currentStageIndex);
  if (!stage) return;
  const engine::Vec3 target = stage->ArrowTarget();
  SetNewTarget(target);
  if (stage->markFollowsArrow)
    if (engine::GameObject* mark = stage->objectToSpawn.Get()) mark->transform().SetPosition(target);
}

void TutorialController::OnAllStagesComplete() {
  if (removed_) return;
  currentStageIndex = -1;
  // Written at once and in the same frame's save as everything else: a tutorial's end on its
  // own would bring a player back to a salon with no tutorial and none of what it taught.
  Save();
  SaveLoadHandler::SaveSoon();
  Remove();
}

void TutorialController::Save() {
  // Once removed only the completion itself is written (above, before the removal): a tutorial
  // ended early keeps its saved stage, and one found complete at load keeps what was stored.
  if (removed_) return;
  SaveSystemManager::SaveField(saveKey, currentStageIndex);
}

void TutorialController::CompleteAll() { Remove(); }

void TutorialController::Remove() {
  if (removed_ && gameObject().isDestroyQueued()) return;
  removed_ = true;
  // The arrow goes with the object; until the destroy lands at the end of the frame nothing may
  // draw it either.
  if (engine::GuideArrowRenderer* arrow = arrowRenderer.Get()) arrow->visible = false;
  world().Destroy(gameObject());
}

void TutorialController::SetNewTarget(engine::Vec3 targetPos) {
  if (engine::GuideArrowRenderer* arrow = arrowRenderer.Get()) arrow->SetTarget(targetPos);
}

void TutorialController::Load() {
  if (removed_) return;
  const int saved = SaveSystemManager::LoadField(saveKey, 0);
  if (saved == -1 || saved >= static_cast<int>(stages.size())) {
    currentStageIndex = -1;
    Remove();
    return;
  }
  currentStageIndex = saved < 0 ? 0 : saved;
  // Before the first frame the machine is not running yet and starts in this stage. Loaded later,
  // the stage the machine already stands in is not entered a second time: its entry has designer
  // calls (release the guide's tasks, start a quest) that must run once.
  if (TutorialStage* stage = StageAt(currentStageIndex);
      stage && fsm && fsm->currentState != stage->GetFsmState())
    fsm->SetState(stage->GetFsmState());
}

void RegisterTutorialControllerType() {
  engine::RegisterComponent<TutorialController>("TutorialController")
      .Field("stages", &TutorialController::stages)
      .Field("arrowRenderer", &TutorialController::arrowRenderer)
      .Field("currentStageIndex", &TutorialController::currentStageIndex)
      .Range(-1, TutorialController::kMaxStages)
      .Op("CompleteAll", &TutorialController::CompleteAll)
      .Op("OnAllStagesComplete", &TutorialController::OnAllStagesComplete);
}

}  // namespace game

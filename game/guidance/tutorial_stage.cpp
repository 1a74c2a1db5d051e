#include "game/guidance/tutorial_stage.hpp"

#include <glm/geometric.hpp>

#include "engine/core/saturating.hpp"
#include "game/analytics/tovin_events_manager.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/guidance/tutorial_controller.hpp"
#include "game/guidance/tutorial_stage_fields.hpp"
#include "game/player/player.hpp"

namespace game {

FsmState* TutorialStage::GetFsmState() {
  if (!state_) SetupFsmState(GetNextStage());
  return state_.get();
}

FsmState* TutorialStage::SetupFsmState(TutorialStage* nextStage) {
  // A stage is a scene object and may be destroyed while the tutorial runs. Its state outlives
  // it (the controller keeps every state of the chain), and reaches it through a checked handle:
  // a stage that is gone counts as done, and still counts the index up, so the tutorial passes
  // it over and the saved index keeps matching the list.
  engine::Ref<TutorialStage> self = this;
  auto enter = [self] {
    if (TutorialStage* s = self.Get()) s->OnEnter();
  };
  auto complete = [self] {
    if (TutorialStage* s = self.Get())
      s->OnComplete();
    else if (TutorialController* c = TutorialController::Instance())
      c->currentStageIndex = engine::SaturatingAdd(c->currentStageIndex, 1);
    SaveLoadHandler::SaveSoon();
  };
  auto done = [self] {
    TutorialStage* s = self.Get();
    return !s || s->CompleteCondition();
  };
  // The state exists before the next one is asked for, so a list that names a stage twice ends
  // the chain there instead of recursing for ever.
  state_ = std::make_shared<FsmState>(enter, FsmAction{}, complete);
  if (TutorialController* c = TutorialController::Instance()) c->KeepStageState(state_);
  if (nextStage && nextStage != this) {
    FsmState* next = nextStage->GetFsmState();
    state_->When(done, next);
  } else {
    state_->When(done, nullptr, [self] {
      if (TutorialStage* s = self.Get()) s->Finish();
      if (TutorialController* c = TutorialController::Instance()) c->OnAllStagesComplete();
    });
  }
  return state_.get();
}

TutorialStage* TutorialStage::GetNextStage() const {
  TutorialController* c = TutorialController::Instance();
  if (!c) return nullptr;
  for (size_t i = 0; i < c->stages.size(); ++i)
    if (c->stages[i].Get() == this) return i + 1 < c->stages.size() ? c->stages[i + 1].Get() : nullptr;
  return nullptr;
}

void TutorialStage::OnStart() {
  if (engine::GameObject* o = objectToSpawn.Get()) o->SetActive(false);
}

void TutorialStage::OnEnter() {
  if (engine::GameObject* o = objectToSpawn.Get()) o->SetActive(true);
  TutorialController* c = TutorialController::Instance();
  if (c) c->SetNewTarget(ArrowTarget());
  // The stage's own index, not a count of entries: a restart resumes a stage under its number.
  if (!stepName.empty() && c)
    if (TovinEventsManager* analytics = TovinEventsManager::instance())
      analytics->CallTutorialStepStarted(c->currentStageIndex, stepName);
  onStageEnter.Invoke();
}

void TutorialStage::Finish() {
  if (hideWhenDone)
    if (engine::GameObject* o = objectToSpawn.Get()) o->SetActive(false);
  if (!stepName.empty())
    if (TovinEventsManager* analytics = TovinEventsManager::instance())
      analytics->CallTutorialStepCompleted(stepName);
}

engine::Vec3 TutorialStage::Position() const {
  if (engine::GameObject* t = target.Get()) return t->transform().position();
  return transform().position();
}

void TutorialStage::OnComplete() {
  Finish();
  if (TutorialController* c = TutorialController::Instance())
    c->currentStageIndex = engine::SaturatingAdd(c->currentStageIndex, 1);
  SaveLoadHandler::SaveSoon();
}

bool ExampleStage::CompleteCondition() {
  Player* player = Player::Instance();
  if (!player) return false;
  return glm::distance(Position(), player->transform().position()) < kReachDistance;
}

void RegisterExampleStageType() {
  auto example = engine::RegisterComponent<ExampleStage>("ExampleStage");
  StageFields(example);
}

}  // namespace game

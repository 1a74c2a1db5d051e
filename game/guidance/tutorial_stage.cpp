#include "game/guidance/tutorial_stage.hpp"

#include <glm/geometric.hpp>

#include "game/guidance/tutorial_controller.hpp"
#include "game/player/player.hpp"

namespace game {

FsmState* TutorialStage::GetFsmState() {
  if (!state_) SetupFsmState(GetNextStage());
  return state_.get();
}

FsmState* TutorialStage::SetupFsmState(TutorialStage* nextStage) {
  // The state exists before the next one is asked for, so a list that names a stage twice ends
  // the chain there instead of recursing for ever.
  state_ = std::make_unique<FsmState>([this] { OnEnter(); }, FsmAction{}, [this] { OnComplete(); });
  if (nextStage && nextStage != this) {
    FsmState* next = nextStage->GetFsmState();
    state_->When([this] { return CompleteCondition(); }, next);
  } else {
    state_->When([this] { return CompleteCondition(); }, nullptr, [] {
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
  if (TutorialController* c = TutorialController::Instance()) c->SetNewTarget(Position());
  onStageEnter.Invoke();
}

engine::Vec3 TutorialStage::Position() const {
  if (engine::GameObject* t = target.Get()) return t->transform().position();
  return transform().position();
}

void TutorialStage::OnComplete() {
  if (TutorialController* c = TutorialController::Instance()) c->currentStageIndex += 1;
}

bool ExampleStage::CompleteCondition() {
  Player* player = Player::Instance();
  if (!player) return false;
  return glm::distance(Position(), player->transform().position()) < kReachDistance;
}

}  // namespace game

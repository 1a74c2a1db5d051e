#pragma once
// One place the tutorial leads to. Its state is built the first time the controller asks for it
// and chains to the next stage's state, so asking for the first stage builds the whole chain.
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ui_event.hpp"
#include "game/core/fsm/fsm_state.hpp"

namespace game {

class TutorialStage : public engine::Component {
 public:
  engine::Ref<engine::GameObject> objectToSpawn;  // shown from the stage's entry on; optional
  // Where the stage is: a scene object owned by another part of the salon (a customer, a chair)
  // when set, else the stage's own object. A moving target (a customer) is followed.
  engine::Ref<engine::GameObject> target;
  // Designer calls made when the stage becomes current (release the guide's next tasks, start a
  // quest), after the arrow has moved.
  engine::UiEvent<> onStageEnter;

  engine::Vec3 Position() const;

  FsmState* GetFsmState();

  virtual bool CompleteCondition() = 0;
  virtual void OnEnter();
  virtual void OnComplete();

  void OnStart() override;

 private:
  FsmState* SetupFsmState(TutorialStage* nextStage);
  TutorialStage* GetNextStage() const;
  std::shared_ptr<FsmState> state_;  // shared with the controller, whose machine may outlive this stage
};

// Done when the player comes closer than 1.5 units to the stage.
class ExampleStage : public TutorialStage {
 public:
  static constexpr float kReachDistance = 1.5f;
  bool CompleteCondition() override;
};

}  // namespace game

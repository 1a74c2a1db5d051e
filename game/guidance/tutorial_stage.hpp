#pragma once
// One place the tutorial leads to. Its state is built the first time the controller asks for it
// and chains to the next stage's state, so asking for the first stage builds the whole chain.
// While the stage is current the controller points the arrow at ArrowTarget() every frame.
#include <memory>
#include <string>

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
  // The step's name in analytics: its start (with the stage's index) is reported at entry, its
  // completion when done. Empty: nothing is reported.
  std::string stepName;
  bool hideWhenDone = false;      // objectToSpawn goes when the stage is done
  bool markFollowsArrow = false;  // objectToSpawn stands where the arrow points

  engine::Vec3 Position() const;
  // Where the arrow points while the stage is current; the stage's position unless a kind of
  // stage knows better.
  virtual engine::Vec3 ArrowTarget() { return Position(); }

  FsmState* GetFsmState();

  virtual bool CompleteCondition() = 0;
  virtual void OnEnter();
  virtual void OnComplete();

  void OnStart() override;
  // What being done means apart from the index: the step's analytics and the hidden object. Runs
  // for the last stage too, whose OnComplete never does.
  void Finish();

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

// Registers ExampleStage (the fields of any TutorialStage): its fields and operations, by the names data
// uses.
void RegisterExampleStageType();

}  // namespace game

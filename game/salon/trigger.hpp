#pragma once
// A station with no behaviour of its own: the player arriving and leaving raise two designer-wired
// events (a chair's GetCustomer, the desk's StartCashing / StopCashing, a car's StartPickingUp).
// The player itself is not scene data, so code that needs it listens on onPlayerArrived.
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ui_event.hpp"
#include "game/player/interactable.hpp"

namespace game {

class Trigger : public engine::Component, public IInteractable {
 public:
  engine::UiEvent<> startInteracting;
  engine::UiEvent<> stopInteracting;
  engine::Event<Player&> onPlayerArrived;

  void StartInteracting(Player& player) override;
  void StopInteracting() override;
};

// Registers Trigger with the engine; register_salon_types.cpp calls it.
void RegisterTriggerType();

}  // namespace game

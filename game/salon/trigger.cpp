/*
 * Turns the player's arrival and departure into events; on arrival the wired event is raised
 * first, then the one that hands the player to code listeners.
 */
#include "game/salon/trigger.hpp"
#include "engine/core/field_codec.hpp"

namespace game {

void Trigger::StartInteracting(Player& player) {
  startInteracting.Invoke();
  onPlayerArrived.Invoke(player);
}

void Trigger::StopInteracting() { stopInteracting.Invoke(); }

void RegisterTriggerType() {
  engine::RegisterComponent<Trigger>("Trigger")
      .Field("startInteracting", &Trigger::startInteracting)
      .Field("stopInteracting", &Trigger::stopInteracting)
      .Op("StopInteracting", &Trigger::StopInteracting);
}

}  // namespace game

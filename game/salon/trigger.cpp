/*
 * Passes an arrival to startInteracting first, then to onPlayerArrived, and a departure to
 * stopInteracting.
 */
#include "game/salon/trigger.hpp"

namespace game {

void Trigger::StartInteracting(Player& player) {
  startInteracting.Invoke();
  onPlayerArrived.Invoke(player);
}

void Trigger::StopInteracting() { stopInteracting.Invoke(); }

}  // namespace game

#include "game/player/player_movement_manager.hpp"

#include "engine/core/field_codec.hpp"
#include "game/player/player_movements.hpp"
#include "game/player/player_navmesh_movement.hpp"

namespace game {

void PlayerMovementManager::OnStart() {
  // The joystick state becomes current as the scene left it; Enable() would release and show the
  // joystick, which is the scene's choice at start.
  currentMovementState = playerMovement;
}

void PlayerMovementManager::OnUpdate() {
  if (MovementState* state = currentMovementState.Get()) state->UpdateMovements();
}

void PlayerMovementManager::SwitchMovementState(MovementState* newState) {
  if (MovementState* old = currentMovementState.Get()) old->Disable();
  currentMovementState = newState;
  if (newState) newState->Enable();
}

void RegisterPlayerMovementManagerType() {
  // MovementState is abstract and never appears in data by itself; the concrete states carry it.
  engine::RegisterComponent<PlayerMovementManager>("PlayerMovementManager")
      .Field("playerMovement", &PlayerMovementManager::playerMovement)
      .Field("navmeshMovement", &PlayerMovementManager::navmeshMovement)
      .Field("currentMovementState", &PlayerMovementManager::currentMovementState);
}

}  // namespace game

/*
 * Registers the movement manager, its joystick and navigation states and the player animator by
 * calling each type's own registration function in turn.
 */
#include "game/player/register_movement_types.hpp"

#include "game/player/player_animator.hpp"
#include "game/player/player_movement_manager.hpp"
#include "game/player/player_movements.hpp"
#include "game/player/player_navmesh_movement.hpp"

namespace game {

void RegisterMovementTypes() {
  RegisterPlayerMovementManagerType();
  RegisterPlayerMovementsType();
  RegisterPlayerNavmeshMovementType();
  RegisterPlayerAnimatorType();
}

}  // namespace game

/*
 * Registers the player, its rig controller and, through RegisterMovementTypes, the whole movement
 * group.
 */
#include "game/player/register_player_types.hpp"

#include "game/player/player.hpp"
#include "game/player/register_movement_types.hpp"
#include "game/player/rig_controller.hpp"

namespace game {

void RegisterPlayerTypes() {
  RegisterPlayerType();
  RegisterRigControllerType();
  RegisterMovementTypes();
}

}  // namespace game

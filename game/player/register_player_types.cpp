/*
 * Publishes the player and the switch for its carrying animation to the type registry, then pulls
 * in the movement types, so that one call covers them all.
 */
#include "game/player/register_player_types.hpp"

#include "engine/core/field_codec.hpp"
#include "game/player/player.hpp"
#include "game/player/register_movement_types.hpp"
#include "game/player/rig_controller.hpp"

namespace game {

void RegisterPlayerTypes() {
  using namespace engine;
  RegisterComponent<Player>("Player")
      .Field("moneySpawnPoint", &Player::moneySpawnPoint)
      .Field("stacker", &Player::stacker)
      .Field("item_stacker", &Player::item_stacker)
      .Field("ai_stacker", &Player::ai_stacker)
      .Op("ChangeStackerTo_Item", &Player::ChangeStackerTo_Item)
      .Op("ChangeStackerTo_AI", &Player::ChangeStackerTo_AI);
  RegisterComponent<RigController>("RigController")
      .Field("rig", &RigController::rig)
      .Field("stacker", &RigController::stacker);
  // RegisterGameTypes calls this function directly as well, so it must stay repeatable.
  RegisterMovementTypes();
}

}  // namespace game

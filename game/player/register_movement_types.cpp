/*
 * Publishes the movement manager, its two states and the player's animator to the type registry.
 * The manager's fields refer to the states, and the states' fields to the animator, so scene data
 * can wire the whole chain from input to animation by these names.
 */
#include "game/player/register_movement_types.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/ui/joystick.hpp"
#include "game/player/player_animator.hpp"
#include "game/player/player_movement_manager.hpp"
#include "game/player/player_movements.hpp"
#include "game/player/player_navmesh_movement.hpp"

namespace game {

void RegisterMovementTypes() {
  using namespace engine;
  // MovementState is abstract and never appears in data by itself; the concrete states carry it.
  RegisterComponent<PlayerMovementManager>("PlayerMovementManager")
      .Field("playerMovement", &PlayerMovementManager::playerMovement)
      .Field("navmeshMovement", &PlayerMovementManager::navmeshMovement)
      .Field("currentMovementState", &PlayerMovementManager::currentMovementState);
  // A joystick given in data is replaced in OnStart whenever a UiManager exists, and unitSpeed is
  // overwritten by each UpdateMovements.
  RegisterComponent<PlayerMovements>("PlayerMovements")
      .Field("characterController", &PlayerMovements::characterController)
      .Field("joystick", &PlayerMovements::joystick)
      .Field("playerAnimator", &PlayerMovements::playerAnimator)
      .Field("overrideStats", &PlayerMovements::overrideStats)
      .Field("stats", &PlayerMovements::stats)
      .Field("unitSpeed", &PlayerMovements::unitSpeed)
      // For designer-wired effects (upgrades): the walking speed grows by the given units per second.
      .Op("AddMoveSpeed",
          std::function<void(PlayerMovements&, const OpArg&)>([](PlayerMovements& m, const OpArg& arg) {
            // The additions pile up: two calls with 0.5 take a moveSpeed of 4 to 5.
            // UpdateMovements reads the value afresh each time, so the change shows from its next
            // call on.
            m.stats.moveSpeed += TypeBuilder<PlayerMovements>::ArgAs<float>(arg);
          }));
  // Has no ops, so a new target or destination comes from code, or from `follow` as set in data.
  RegisterComponent<PlayerNavmeshMovement>("PlayerNavmeshMovement")
      .Field("agent", &PlayerNavmeshMovement::agent)
      .Field("playerAnimator", &PlayerNavmeshMovement::playerAnimator)
      .Field("follow", &PlayerNavmeshMovement::follow);
  // A value sent through the SetMoveAnimation op lasts only until the current movement state next
  // writes the same parameter.
  RegisterComponent<PlayerAnimator>("PlayerAnimator")
      .Field("animator", &PlayerAnimator::animator)
      .Field("defAnimation", &PlayerAnimator::defAnimation)
      .Field("carryinAnimation", &PlayerAnimator::carryinAnimation)
      .Op("SetMoveAnimation", &PlayerAnimator::SetMoveAnimation);
}

}  // namespace game

#pragma once
// Player movement: who moves the character, and how.
//
// Guarantees. Exactly one movement state (or none) moves the player in a frame: the manager's
// frame tick calls UpdateMovements() of the active state and nothing else touches the character.
// Switching always runs Disable() of the state being left before Enable() of the new one, also
// when both are the same state, so a state can rely on a clean hand-over (the joystick state
// hides and releases its joystick, the navigation state clears its target and stops its agent).
// None freezes the player: no input is read and the animation keeps the value the last Disable()
// left (0).
//
// Assumptions. The states live on the player's object (or below it) and are wired by the
// designer. The start hook makes the joystick state current without calling its Enable(): the
// scene decides how the joystick looks at start.
//
// Algorithm. PlayerMovements turns the joystick into a walking vector on the ground plane of the
// main camera (forward and right with their vertical parts removed), moves the character
// controller along it at `moveSpeed` per unit of deflection and turns the character towards it
// by a normalised linear interpolation; deflections slower than `minMoveSpeed` are ignored.
// PlayerNavmeshMovement re-targets the navigation agent at its follow target every frame.
// Both feed PlayerAnimator's "speed" parameter.
//
// Data. The manager keeps checked handles to both states and to the current one; the states keep
// handles to their controller, joystick, agent and animator. Nothing is allocated per frame.
#include "engine/core/object.hpp"
#include "game/core/frame/static_singleton.hpp"
#include "game/player/movement_state.hpp"

namespace game {

class PlayerMovements;
class PlayerNavmeshMovement;

class PlayerMovementManager : public Singleton<PlayerMovementManager> {
 public:
  engine::Ref<PlayerMovements> playerMovement;
  engine::Ref<PlayerNavmeshMovement> navmeshMovement;
  engine::Ref<MovementState> currentMovementState;

  // Null stops the player.
  void SwitchMovementState(MovementState* newState);

  void OnStart() override;
  void OnUpdate() override;
};

// Registers PlayerMovementManager with the engine; register_movement_types.cpp calls it.
void RegisterPlayerMovementManagerType();

}  // namespace game

#pragma once
// Movement by the player's navigation agent (while the guide leads); see
// player_movement_manager.hpp for how the states fit together.
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "game/player/movement_state.hpp"

namespace engine {
class NavMeshAgent;
class Transform;
}  // namespace engine

namespace game {

class PlayerAnimator;

class PlayerNavmeshMovement : public MovementState {
 public:
  engine::Ref<engine::NavMeshAgent> agent;
  engine::Ref<PlayerAnimator> playerAnimator;
  engine::Ref<engine::GameObject> follow;  // chased every frame while set

  // Null clears the target; the agent then keeps its last destination.
  void SetFollowTarget(engine::Transform* followTarget);
  void SetDestination(engine::Vec3 desPos);

  void Enable() override;
  void UpdateMovements() override;
  void Disable() override;
};

// Registers PlayerNavmeshMovement with the engine; register_movement_types.cpp calls it.
void RegisterPlayerNavmeshMovementType();

}  // namespace game

#pragma once
// Joystick movement; see player_movement_manager.hpp for how the states fit together.
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "game/core/data/stats_records.hpp"
#include "game/player/movement_state.hpp"

namespace engine {
class CharacterController;
class Joystick;
}  // namespace engine

namespace game {

class PlayerAnimator;

class PlayerMovements : public MovementState {
 public:
  using Stats = PlayerMovementsStats;

  engine::Ref<engine::CharacterController> characterController;
  engine::Ref<engine::Joystick> joystick;  // taken from the UiManager at start
  engine::Ref<PlayerAnimator> playerAnimator;
  bool overrideStats = false;
  Stats stats;
  // Length of the last walking vector (the joystick's deflection, normally 0 to 1).
  float unitSpeed = 0.0f;

  // Length of the character controller's velocity over its last move.
  float GetCurrentSpeed() const;

  void Enable() override;
  void UpdateMovements() override;
  void Disable() override;

  void OnCreate() override;
  void OnStart() override;
};

// Registers PlayerMovements with the engine; register_movement_types.cpp calls it.
void RegisterPlayerMovementsType();

}  // namespace game

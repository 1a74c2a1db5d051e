#pragma once
// Joystick driving of the car: the deflection, laid on the camera's ground plane, moves the car's
// character controller and turns the car towards where it goes. The joystick's transparency
// follows the deflection while driving. Enabled only while the player is in the car.
#include "engine/core/game_object.hpp"

namespace engine {
class Animator;
class CanvasGroup;
class CharacterController;
class Joystick;
}  // namespace engine

namespace game {

class CarMovement : public engine::Component {
 public:
  struct Stats {
    float moveSpeed = 0;
    float minMoveSpeed = 0;
    float rotationSpeed = 0;
  };

  Stats stats;
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::Joystick> joystick;
  engine::Ref<engine::CanvasGroup> joystickCanvasGroup;
  engine::Ref<engine::CharacterController> characterController;

  void Move();

  void OnStart() override;
  void OnUpdate() override { Move(); }
};

}  // namespace game

#pragma once
// Joystick driving of the car: the deflection, laid on the ground, moves the car's character
// controller and turns the car towards where it goes. The joystick's transparency follows the
// deflection while driving. Enabled only while the player is in the car.
//
// Guarantees. The stick steers in the world: its ground axes are those of the car's own shot
// (the camera object of the `Car` beside it), or of the main camera when there is none, taken
// when driving is switched on and kept for the whole drive. Held in one direction, the car goes
// that way in a straight line whichever way it faces, and never circles because a camera that
// moves with it turned.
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
  // Where the stick points on the ground right now (length = deflection).
  engine::Vec3 StickDirection() const;

  void OnStart() override;
  void OnEnable() override;
  void OnUpdate() override { Move(); }

 private:
  void TakeDrivingAxes();
  engine::Vec3 forward_{0.0f, 0.0f, 1.0f};
  engine::Vec3 right_{1.0f, 0.0f, 0.0f};
};

// Registers CarMovement and its stats with the engine; register_vehicle_types.cpp calls it.
void RegisterCarMovementTypes();

}  // namespace game

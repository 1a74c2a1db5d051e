#include "game/vehicles/car_movement.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/frame/helpers.hpp"
#include "game/core/ui/ui_manager.hpp"
#include "game/vehicles/car.hpp"

namespace game {

void CarMovement::OnStart() {
  if (Car* car = gameObject().GetComponent<Car>()) stats = car->movementStats;
  if (UiManager* ui = UiManager::Instance()) {
    joystick = ui->joystick;
    joystickCanvasGroup = ui->joystickCanvasGroup;
  }
}

void CarMovement::Move() {
  const engine::Vec3 direction = Helpers::JoystickGroundDirection(joystick.Get());
  const float length = glm::length(direction);
  if (engine::CanvasGroup* g = joystickCanvasGroup.Get()) g->SetAlpha(length);
  // A zero direction has no facing: with a minimum speed of 0 it would turn the car to NaN.
  if (length <= 0.0f || length * stats.moveSpeed < stats.minMoveSpeed) return;
  const float dt = world().time.deltaTime;
  if (engine::CharacterController* cc = characterController.Get()) cc->Move(direction * stats.moveSpeed * dt);
  const engine::Quat target = engine::LookRotation(direction / length, engine::Up());
  transform().SetRotation(
      engine::Nlerp(transform().rotation(), target, std::clamp(stats.rotationSpeed * dt, 0.0f, 1.0f)));
}

}  // namespace game

#include "game/vehicles/car_movement.hpp"

#include <algorithm>

#include "engine/camera/camera.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/helpers.hpp"
#include "game/core/ui_manager.hpp"
#include "game/vehicles/car.hpp"

namespace game {

namespace {

engine::Vec3 GroundDirection(engine::Vec3 axis) {
  axis.y = 0.0f;
  const float len = glm::length(axis);
  return len > 0.00001f ? axis / len : engine::Vec3(0.0f);
}

engine::Quat Nlerp(engine::Quat from, engine::Quat to, float t) {
  if (glm::dot(from, to) < 0.0f) to = -to;
  return glm::normalize(engine::Quat(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
                                     from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
}

}  // namespace

void CarMovement::OnStart() {
  if (Car* car = gameObject().GetComponent<Car>()) stats = car->movementStats;
  if (UiManager* ui = UiManager::Instance()) {
    joystick = ui->joystick;
    joystickCanvasGroup = ui->joystickCanvasGroup;
  }
}

void CarMovement::Move() {
  engine::Vec3 camForward(0.0f), camRight(0.0f);
  if (engine::Camera* cam = Helpers::mainCamera()) {
    camForward = cam->transform().forward();
    camRight = cam->transform().right();
  }
  const engine::Joystick* j = joystick.Get();
  const engine::Vec3 direction = GroundDirection(camForward) * (j ? j->Vertical() : 0.0f) +
                                 GroundDirection(camRight) * (j ? j->Horizontal() : 0.0f);
  const float length = glm::length(direction);
  if (engine::CanvasGroup* g = joystickCanvasGroup.Get()) g->SetAlpha(length);
  // A zero direction has no facing: with a minimum speed of 0 it would turn the car to NaN.
  if (length <= 0.0f || length * stats.moveSpeed < stats.minMoveSpeed) return;
  const float dt = world().time.deltaTime;
  if (engine::CharacterController* cc = characterController.Get()) cc->Move(direction * stats.moveSpeed * dt);
  const engine::Quat target = engine::LookRotation(direction / length, engine::Up());
  transform().SetRotation(
      Nlerp(transform().rotation(), target, std::clamp(stats.rotationSpeed * dt, 0.0f, 1.0f)));
}

}  // namespace game

#include "game/vehicles/car_movement.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/core/field_codec.hpp"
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

void CarMovement::OnEnable() { TakeDrivingAxes(); }

// The car's own shot if it has one (the view the drive is seen in), else the main camera as it
// stands now. Taken once: a shot that turned with the car would turn every turn again.
void CarMovement::TakeDrivingAxes() {
  engine::Quat view(1.0f, 0.0f, 0.0f, 0.0f);
  bool found = false;
  if (Car* car = gameObject().GetComponent<Car>())
    if (engine::GameObject* cam = car->cameraObj.Get())
      if (auto* shot = cam->GetComponent<engine::VirtualCamera>()) {
        view = shot->pose().rotation;
        found = true;
      }
  if (!found)
    if (engine::Camera* main = Helpers::mainCamera()) {
      view = main->transform().rotation();
      found = true;
    }
  forward_ = found ? engine::GroundDirection(view * engine::Forward()) : engine::Forward();
  right_ = found ? engine::GroundDirection(view * engine::Right()) : engine::Right();
  // A shot looking straight down has no ground forward: its up on the screen is.
  if (glm::length(forward_) <= 0.0f) forward_ = engine::GroundDirection(view * engine::Up());
  if (glm::length(right_) <= 0.0f) right_ = engine::Right();
}

engine::Vec3 CarMovement::StickDirection() const {
  const engine::Joystick* stick = joystick.Get();
  if (!stick) return engine::Vec3(0.0f);
  return forward_ * stick->Vertical() + right_ * stick->Horizontal();
}

void CarMovement::Move() {
  const engine::Vec3 direction = StickDirection();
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

void RegisterCarMovementTypes() {
  using M = CarMovement::Stats;
  engine::RegisterRecord<M>("CarMovement.Stats")
      .Field("moveSpeed", &M::moveSpeed)
      .Field("minMoveSpeed", &M::minMoveSpeed)
      .Field("rotationSpeed", &M::rotationSpeed);
  engine::RegisterComponent<CarMovement>("CarMovement")
      .Field("stats", &CarMovement::stats)
      .Field("anim", &CarMovement::anim)
      .Field("joystick", &CarMovement::joystick)
      .Field("joystickCanvasGroup", &CarMovement::joystickCanvasGroup)
      .Field("characterController", &CarMovement::characterController);
}

}  // namespace game

/*
 * Turns the joystick into wheel torques and steer angles in two stages that share moveInput and
 * steerInput. The update reads the stick into those two fields and poses the wheel models; the
 * late update then pushes them to the wheel colliders as motor torque, steering and brakes. Wheels
 * whose collider reference is empty are passed over, and without a joystick the wish is zero,
 * which ends in braking.
 */
#include "game/vehicles/vehicle_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/field_codec.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/ui/joystick.hpp"

namespace engine {
// The names stand in the order of the enumerator values, Front = 0 and Rear = 1, so keep both
// lists in step. The vector is static so that the returned pointer stays valid.
template <>
struct EnumNames<game::VehicleController::Axel> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"Front", "Rear"};
    return &names;
  }
};
}  // namespace engine

namespace game {

namespace {

float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

}  // namespace

float VehicleController::SignedAngle(engine::Vec2 wish, engine::Vec2 heading) {
  const float lengths = glm::length(wish) * glm::length(heading);
  // A centred stick has no direction; leaving here also avoids dividing by zero below.
  if (lengths < 1e-15f) return 0.0f;
  // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
  const float cosine = std::clamp(glm::dot(wish, heading) / lengths, -1.0f, 1.0f);
  const float unsignedAngle = std::acos(cosine) * engine::kRad2Deg;
  // The cosine cannot tell left from right, the cross product can: for heading (0, 1), wish (1, 0)
  // gives cross 1 and +90, wish (-1, 0) gives -90. A wish exactly behind has cross 0 and counts as
  // +180.
  const float cross = wish.x * heading.y - wish.y * heading.x;
  return cross >= 0.0f ? unsignedAngle : -unsignedAngle;
}

void VehicleController::OnStart() {
  carRb = gameObject().GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* rb = carRb.Get()) rb->SetCenterOfMass(_centerOfMass);
}

void VehicleController::OnUpdate() {
  GetInputs();
  AnimateWheels();
}

void VehicleController::OnLateUpdate() {
  Move();
  Steer();
  Brake();
}

void VehicleController::GetInputs() {
  const engine::Vec3 forward = transform().forward();
  // Dropping y shortens the heading on a slope, which does no harm because SignedAngle divides by
  // both lengths.
  const engine::Vec2 heading(forward.x, forward.z);
  const engine::Joystick* j = joystick.Get();
  const engine::Vec2 wish = j ? engine::Vec2(j->Horizontal(), j->Vertical()) : engine::Vec2(0.0f);
  const float angle = SignedAngle(wish, heading);
  const float size = std::abs(angle);
  if (size > 150.0f) {
    // Nearly straight behind: back up slowly, steering by how far the wish is from dead astern.
    moveInput = -0.5f * glm::length(wish);
    // At 165 degrees this gives 15 / 90, about 0.17, and at 180 it gives 0, so the car backs up
    // straight.
    steerInput = (180.0f - size) * Sign(angle) / 90.0f;
  } else {
    // A wish 45 degrees to the right steers 0.5; from 90 up to and including 150 degrees the
    // steering stays at full lock while the car still drives forward.
    steerInput = size <= 90.0f ? angle / 90.0f : Sign(angle);
    moveInput = glm::length(wish);
  }
}

void VehicleController::Move() {
  // With maxAcceleration 30 and a 0.02 s frame, a throttle of 1 gives 360 and a reverse of -0.5
  // gives -180.
  const float torque = moveInput * 600.0f * maxAcceleration * world().time.deltaTime;
  for (Wheel& w : wheels)
    if (engine::WheelCollider* c = w.wheelCollider.Get()) c->motorTorque = torque;
}

void VehicleController::Steer() {
  const float target = steerInput * turnSensitivity * maxSteerAngle;
  for (Wheel& w : wheels) {
    if (w.axel != Axel::Front) continue;
    // From 0 towards a target of 30 the angle goes 18, 25.2, 28.08. The step is per call and not
    // scaled by frame time, so a higher frame rate turns the wheels faster.
    if (engine::WheelCollider* c = w.wheelCollider.Get()) c->steerAngle += (target - c->steerAngle) * 0.6f;
  }
}

void VehicleController::Brake() {
  // The exact comparison with zero works because a zero wish leaves GetInputs with a throttle of
  // exactly 0; the slightest push releases the brakes. The zero torque must be written too, or the
  // last braking value would stay on the wheels.
  const float torque = moveInput == 0.0f ? 300.0f * brakeAcceleration * world().time.deltaTime : 0.0f;
  for (Wheel& w : wheels)
    if (engine::WheelCollider* c = w.wheelCollider.Get()) c->brakeTorque = torque;
}

void VehicleController::AnimateWheels() {
  for (Wheel& w : wheels) {
    engine::WheelCollider* c = w.wheelCollider.Get();
    engine::GameObject* model = w.wheelModel.Get();
    // The pose is read from the collider and written to the model, so a wheel missing either one
    // is left as it is.
    if (!c || !model) continue;
    engine::Vec3 position;
    engine::Quat rotation;
    c->GetWorldPose(position, rotation);
    model->transform().SetPosition(position);
    model->transform().SetRotation(rotation);
  }
}

void VehicleController::WheelEffects() {
  const engine::Input* input = world().FindService<engine::Input>();
  const bool drifting = input && input->KeyHeld("Space");
  const float speed = carRb ? glm::length(carRb->velocity()) : 0.0f;
  for (Wheel& w : wheels) {
    engine::WheelCollider* c = w.wheelCollider.Get();
    const bool on = w.axel == Axel::Rear && drifting && c && c->isGrounded() && speed >= 10.0f;
    // The trail is the effect object's children: shown while it should emit.
    if (engine::GameObject* effect = w.wheelEffectObj.Get())
      for (engine::Transform* child : effect->transform().children()) child->gameObject().SetActive(on);
    if (on)
      if (engine::ParticleEffect* smoke = w.smokeParticle.Get()) smoke->Play();
  }
}

void RegisterVehicleControllerTypes() {
  using V = VehicleController;
  engine::RegisterRecord<V::Wheel>("VehicleController.Wheel")
      .Field("wheelModel", &V::Wheel::wheelModel)
      .Field("wheelCollider", &V::Wheel::wheelCollider)
      .Field("wheelEffectObj", &V::Wheel::wheelEffectObj)
      .Field("smokeParticle", &V::Wheel::smokeParticle)
      .Field("axel", &V::Wheel::axel);
  engine::RegisterComponent<V>("VehicleController")
      .Field("joystick", &V::joystick)
      .Field("maxAcceleration", &V::maxAcceleration)
      .Field("brakeAcceleration", &V::brakeAcceleration)
      .Field("turnSensitivity", &V::turnSensitivity)
      .Field("maxSteerAngle", &V::maxSteerAngle)
      .Field("_centerOfMass", &V::_centerOfMass)
      .Field("wheels", &V::wheels)
      .Field("moveInput", &V::moveInput)
      .Field("steerInput", &V::steerInput)
      .Field("carRb", &V::carRb)
      .Op("MoveInput", &V::MoveInput)
      .Op("SteerInput", &V::SteerInput);
}

}  // namespace game

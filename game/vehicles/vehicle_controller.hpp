#pragma once
// A car on wheel colliders, driven by the on-screen joystick.
//
// Guarantees. Every frame the inputs are read again from the joystick (whatever MoveInput or
// SteerInput set is overwritten), the wheel models are put on their colliders' poses, and in the
// late tick every wheel gets its motor and brake torque and the front wheels their steer angle,
// so the physics phase of the next frame sees one consistent set of values. With no throttle at
// all the car brakes on every wheel; any throttle releases the brakes.
//
// Assumptions. The rigid body is on the controller's own object and the wheel colliders below
// it. The joystick is read in world terms: pushing it up asks for world +Z whatever the camera
// does. Frame time is the game's delta time, so the torques scale with it.
//
// Algorithm. The joystick gives a wished heading on the ground, the car's forward its heading.
// Their signed angle (positive when the wish lies to the car's right) becomes the steering,
// saturating at 90 degrees, and the wish's length the throttle. A wish more than 150 degrees
// behind the car backs it up at half throttle, steering by how far the wish is from straight
// behind. Steer angles close 60 % of the gap to their target each late tick.
//
// Data. Wheels are a flat list of plain records (model, collider, effect object, smoke, axle),
// walked once per step; nothing is allocated per frame.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Joystick;
class ParticleEffect;
class Rigidbody;
class WheelCollider;
}  // namespace engine

namespace game {

class VehicleController : public engine::Component {
 public:
  enum class Axel { Front = 0, Rear = 1 };

  struct Wheel {
    engine::Ref<engine::GameObject> wheelModel;
    engine::Ref<engine::WheelCollider> wheelCollider;
    engine::Ref<engine::GameObject> wheelEffectObj;  // the trail lives in its children
    engine::Ref<engine::ParticleEffect> smokeParticle;
    Axel axel = Axel::Front;
  };

  engine::Ref<engine::Joystick> joystick;
  float maxAcceleration = 30.0f;
  float brakeAcceleration = 50.0f;
  float turnSensitivity = 1.0f;
  float maxSteerAngle = 30.0f;
  engine::Vec3 _centerOfMass{0.0f};
  std::vector<Wheel> wheels;
  float moveInput = 0.0f;   // -0.5 .. 1
  float steerInput = 0.0f;  // -1 .. 1
  engine::Ref<engine::Rigidbody> carRb;

  void MoveInput(float input) { moveInput = input; }
  void SteerInput(float input) { steerInput = input; }

  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

  // Signed degrees from the wished direction to the heading, both on the ground (x, z); positive
  // when the wish lies clockwise (to the right) of the heading; 0 when either is zero.
  static float SignedAngle(engine::Vec2 wish, engine::Vec2 heading);

 private:
  void GetInputs();
  void Move();
  void Steer();
  void Brake();
  void AnimateWheels();
  // Tyre trails and smoke while drifting on the rear wheels; no hook calls it.
  void WheelEffects();
};

// Registers VehicleController and its wheels with the engine; register_vehicle_types.cpp calls it.
void RegisterVehicleControllerTypes();

}  // namespace game

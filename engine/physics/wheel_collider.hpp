#pragma once
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/physics_types.hpp"

namespace engine {

class PhysicsSystem;
class Rigidbody;

// A wheel of the Rigidbody found on its object or an ancestor (the chassis). Its local position
// under the chassis is the connection point. Values are applied in the physics phase, where the
// chassis' vehicle is built the first time it is needed (and rebuilt when its set of enabled
// wheels changes, or a wheel's size, suspension or grip does). The suspension points down the chassis' -Y and
// the wheel rolls it along +Z.
class WheelCollider : public Component {
 public:
  ~WheelCollider() override;

  float radius = 0.4f;
  float suspensionDistance = 0.3f;
  float suspensionStiffness = 20.0f;  // per kilogram of chassis
  float suspensionDamping = 2.3f;
  float frictionSlip = 10.5f;
  float motorTorque = 0.0f;  // newton metres
  float brakeTorque = 0.0f;
  float steerAngle = 0.0f;  // degrees, positive turns towards +X
  bool isGrounded() const;
  // The wheel's centre and orientation (steering and spin included); the transform's pose while
  // the wheel is not part of a vehicle.
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsSystem;
  PhysicsSystem* system_ = nullptr;
  WheelId wheel_;
  WheelDesc applied_;  // what the built vehicle was given
  int32_t listIndex_ = -1;
};

}  // namespace engine

/*
 * Binds scene names to the members of the physics components, so scene data can fill them by name.
 * The strings are what scenes refer to, so renaming one cuts off scenes that use it, while the C++
 * member can be renamed freely.
 */
#include "engine/physics/physics_registration.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace engine {

// The abstract Collider has no entry of its own: scene references name a concrete type, and
// GetComponent<Collider>() finds every collider by its C++ type.
void RegisterPhysicsTypes() {
  // Center is in the object's local space: the physics system multiplies it by the lossy scale, so
  // a center of (0, 1, 0) on an object scaled by 2 sits 2 units up.
  RegisterComponent<BoxCollider>("BoxCollider")
      .Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Field("size", &BoxCollider::size);
  RegisterComponent<SphereCollider>("SphereCollider")
      .Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Field("radius", &SphereCollider::radius);
  RegisterComponent<CapsuleCollider>("CapsuleCollider")
      .Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height);
  // These hold raw values; limits apply only when they are pushed to the world, so a drag of 5
  // stays 5 here but acts as 0.99.
  RegisterComponent<Rigidbody>("Rigidbody")
      .Field("mass", &Rigidbody::mass)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag);
  // Unlike the other colliders, isTrigger is not exposed to scenes here.
  RegisterComponent<CharacterController>("CharacterController")
      .Field("center", &Collider::center)
      .Field("radius", &CharacterController::radius)
      .Field("height", &CharacterController::height)
      .Field("skinWidth", &CharacterController::skinWidth);
  // No position field: a wheel connects where its transform stands when the vehicles are built.
  // Changing radius, suspension or frictionSlip later rebuilds every vehicle, while torques and
  // steering are simply passed on each physics phase.
  RegisterComponent<WheelCollider>("WheelCollider")
      .Field("radius", &WheelCollider::radius)
      .Field("suspensionDistance", &WheelCollider::suspensionDistance)
      .Field("suspensionStiffness", &WheelCollider::suspensionStiffness)
      .Field("suspensionDamping", &WheelCollider::suspensionDamping)
      .Field("frictionSlip", &WheelCollider::frictionSlip)
      .Field("motorTorque", &WheelCollider::motorTorque)
      .Field("brakeTorque", &WheelCollider::brakeTorque)
      .Field("steerAngle", &WheelCollider::steerAngle);
}

}  // namespace engine

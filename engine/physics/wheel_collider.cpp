/*
 * Ties a wheel component's lifetime to the physics system: enabling registers it, while disabling,
 * destruction of the component and the destructor each unregister it. The system pointer is
 * fetched on the first enable and not cleared here, so RemoveWheel may run more than once for the
 * same wheel.
 */
#include "engine/physics/wheel_collider.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

WheelCollider::~WheelCollider() {
  if (system_) system_->RemoveWheel(*this);
}

Rigidbody* WheelCollider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

// A wheel that was never enabled has no system and counts as airborne.
bool WheelCollider::isGrounded() const { return system_ && system_->physicsWorld().IsWheelGrounded(wheel_); }

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  if (system_ && system_->physicsWorld().IsValid(wheel_.vehicle)) {
    const Pose pose = system_->physicsWorld().GetWheelPose(wheel_);
    position = pose.position;
    rotation = pose.rotation;
    return;
  }
  position = transform().position();
  rotation = transform().rotation();
}

void WheelCollider::OnEnable() {
  if (!system_) system_ = &world().Service<PhysicsSystem>();
  system_->AddWheel(*this);
}

void WheelCollider::OnDisable() {
  if (system_) system_->RemoveWheel(*this);
}

void WheelCollider::OnDestroy() {
  if (system_) system_->RemoveWheel(*this);
}

}  // namespace engine

/*
 * Forwards a body component's calls to the physics system, which keeps the motion state under a
 * record key held here. Setters and enabling go through physics(), which makes the record on first
 * use. Getters, forces and disabling only test for the system, so before then they return defaults
 * or do nothing.
 */
#include "engine/physics/rigidbody.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

Rigidbody::~Rigidbody() {
  if (system_ && record_) system_->DestroyBody(record_);
}

// Callers pass record_ in the same expression; C++17 evaluates physics() before the arguments, so
// they read the key just created.
PhysicsSystem& Rigidbody::physics() {
  if (!system_) system_ = &world().Service<PhysicsSystem>();
  if (!record_) record_ = system_->CreateBody(*this);
  return *system_;
}

void Rigidbody::OnEnable() { physics().AddBody(record_); }

void Rigidbody::OnDisable() {
  if (system_) system_->RemoveBody(record_);
}

void Rigidbody::OnDestroy() {
  if (system_) system_->RemoveBody(record_);
}

ColliderId Rigidbody::bodyId() const { return system_ ? system_->BodyCollider(record_) : ColliderId{}; }

Vec3 Rigidbody::velocity() const { return system_ ? system_->BodyVelocity(record_) : Vec3(0.0f); }

void Rigidbody::SetVelocity(Vec3 v) { physics().SetBodyVelocity(record_, v); }

Vec3 Rigidbody::angularVelocity() const {
  return system_ ? system_->BodyAngularVelocity(record_) : Vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(Vec3 v) { physics().SetBodyAngularVelocity(record_, v); }

// Without a stored centre, turns the world one back into the local frame, undoing position and
// rotation but not scale. Before the first enable this gives zero.
Vec3 Rigidbody::centerOfMass() const {
  Vec3 local(0.0f);
  if (system_ && system_->BodyCenterOfMass(record_, local)) return local;
  const Transform& t = transform();
  return glm::inverse(t.rotation()) * (worldCenterOfMass() - t.position());
}

void Rigidbody::SetCenterOfMass(Vec3 local) { physics().SetBodyCenterOfMass(record_, local); }

Vec3 Rigidbody::worldCenterOfMass() const {
  if (system_ && record_) return system_->BodyWorldCenterOfMass(record_);
  return transform().position();
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (system_) system_->AddBodyForce(record_, force, mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (system_) system_->AddBodyTorque(record_, torque, mode);
}

void Rigidbody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!system_ || !system_->IsSimulated(record_)) return;
  const Vec3 centre = worldCenterOfMass();
  const float distance = glm::length(centre - position);
  if (radius > 0.0f && distance >= radius) return;
  // With radius 10 and distance 4 the factor is 0.6, so a force of 500 pushes with 300.
  // upwardsModifier tilts the direction but leaves this distance alone.
  const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
  const Vec3 away = centre - (position - Vec3(0.0f, upwardsModifier, 0.0f));
  const float length = glm::length(away);
  // A centre on the lowered point has no direction to normalise, so the push goes straight up
  // instead of dividing by zero.
  const Vec3 direction = length > 1e-6f ? away / length : Vec3(0.0f, 1.0f, 0.0f);
  AddForce(direction * (force * falloff), mode);
}

bool Rigidbody::isSleeping() const { return system_ && system_->IsBodySleeping(record_); }

}  // namespace engine

/*
 * Ties a component to its body in the physics world: enabling registers it with the PhysicsSystem,
 * while disabling or destroying takes it out. Getters and setters go through Simulated, which
 * decides whether the live body or the value stored in the component answers. Continuous forces
 * and torques gather in pending sums, while impulses and velocity changes reach the world at once.
 */
#include "engine/physics/rigidbody.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

Rigidbody::~Rigidbody() {
  // system_ stays null until the first OnEnable, so a component that was never enabled has nothing
  // to remove. Disable, destroy and this destructor may all run for one body, so RemoveBody has to
  // accept repeats.
  if (system_) system_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
  if (!system_) system_ = &world().Service<PhysicsSystem>();
  system_->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (system_) system_->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
  if (system_) system_->RemoveBody(*this);
}

// Each call that reads or drives the simulation first binds pending body changes, so a body
// added this frame can be pushed at once.
namespace {

bool Simulated(Rigidbody& rb, PhysicsSystem* system) {
  if (!system || !rb.isActiveAndEnabled()) return false;
  // Must come before the id is read, since binding can change it. The const getters cast const
  // away for this call.
  system->EnsureBodies();
  return !rb.bodyId().IsNull() && system->physicsWorld().GetBodyKind(rb.bodyId()) == BodyKind::Dynamic;
}

}  // namespace

Vec3 Rigidbody::velocity() const {
  auto& self = const_cast<Rigidbody&>(*this);
  if (Simulated(self, system_)) return system_->physicsWorld().GetLinearVelocity(main_);
  return velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  // Stored even when no Dynamic body exists, so velocity() can return it until one does.
  velocity_ = v;
  if (Simulated(*this, system_)) system_->physicsWorld().SetLinearVelocity(main_, v);
}

Vec3 Rigidbody::angularVelocity() const {
  auto& self = const_cast<Rigidbody&>(*this);
  if (Simulated(self, system_)) return system_->physicsWorld().GetAngularVelocity(main_);
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 v) {
  angularVelocity_ = v;
  if (Simulated(*this, system_)) system_->physicsWorld().SetAngularVelocity(main_, v);
}

Vec3 Rigidbody::centerOfMass() const {
  if (customCenterOfMass_) return centerOfMass_;
  const Transform& t = transform();
  // Undoes the pose: subtracting the position and applying the inverse rotation brings the world
  // point back to the local frame.
  return glm::inverse(t.rotation()) * (worldCenterOfMass() - t.position());
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
  centerOfMass_ = local;
  customCenterOfMass_ = true;
  if (Simulated(*this, system_)) system_->PushCenterOfMass(*this);
}

Vec3 Rigidbody::worldCenterOfMass() const {
  auto& self = const_cast<Rigidbody&>(*this);
  if (Simulated(self, system_)) return system_->physicsWorld().GetWorldCenterOfMass(main_);
  const Transform& t = transform();
  return t.position() + t.rotation() * centerOfMass_;
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (!Simulated(*this, system_)) return;
  system_->PushSettings(*this);
  PhysicsWorld& w = system_->physicsWorld();
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += force;
      break;
    case ForceMode::Acceleration:
      // Scaled to a force so both modes share one sum: mass 2 and acceleration 3 add 6.
      pendingForce_ += force * mass;
      break;
    case ForceMode::Impulse:
      w.AddImpulse(main_, force);
      break;
    case ForceMode::VelocityChange:
      w.SetLinearVelocity(main_, w.GetLinearVelocity(main_) + force);
      break;
  }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (!Simulated(*this, system_)) return;
  system_->PushSettings(*this);
  PhysicsWorld& w = system_->physicsWorld();
  switch (mode) {
    case ForceMode::Force:
      pendingTorque_ += torque;
      break;
    case ForceMode::Acceleration:
      // Kept apart from pendingTorque_ because turning it into a torque would need the body's
      // inertia, not just its mass.
      pendingAngularAcceleration_ += torque;
      break;
    case ForceMode::Impulse:
      w.AddTorqueImpulse(main_, torque);
      break;
    case ForceMode::VelocityChange:
      w.SetAngularVelocity(main_, w.GetAngularVelocity(main_) + torque);
      break;
  }
}

void Rigidbody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!Simulated(*this, system_)) return;
  const Vec3 centre = worldCenterOfMass();
  const float distance = glm::length(centre - position);
  if (radius > 0.0f && distance >= radius) return;
  // Linear falloff from the unshifted point: force 100, radius 10 and distance 4 give 60. A radius
  // of zero or less keeps full strength.
  const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
  const Vec3 away = centre - (position - Vec3(0.0f, upwardsModifier, 0.0f));
  const float length = glm::length(away);
  // With the centre of mass on the lowered point there is no direction to normalise, so the push
  // goes straight up.
  const Vec3 direction = length > 1e-6f ? away / length : Vec3(0.0f, 1.0f, 0.0f);
  AddForce(direction * (force * falloff), mode);
}

bool Rigidbody::IsSleeping() const {
  auto& self = const_cast<Rigidbody&>(*this);
  return Simulated(self, system_) && system_->physicsWorld().IsSleeping(main_);
}

}  // namespace engine

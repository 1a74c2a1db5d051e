/*
 * Moves a capsule through the physics system on request and derives its velocity from how far it
 * really got, not from the delta asked for.
 */
#include "engine/physics/character_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

ShapeDesc CharacterController::ScaledShape(Vec3 lossyScale) const {
  const Vec3 s = glm::abs(lossyScale);
  const float r = std::fabs(radius) * std::max(s.x, s.z);
  return ShapeDesc::Capsule(r, std::max(std::fabs(height) * s.y, 2.0f * r));
}

CharacterCollisions CharacterController::Move(Vec3 delta) {
  PhysicsSystem* physics = system();
  if (!physics || !isActiveAndEnabled() || !id()) return {};
  const Vec3 before = transform().position();
  const Vec3 after = physics->MoveCharacter(*this, delta, collisions_);
  const float dt = world().time.deltaTime;
  // A delta of 3 stopped after 1 with a deltaTime of 0.5 gives 2 per second, not 6; a zero
  // deltaTime gives zero instead of a division by zero.
  velocity_ = dt > 0.0f ? (after - before) / dt : Vec3(0.0f);
  return collisions_;
}

void CharacterController::OnEnable() {
  Collider::OnEnable();
  // The other colliders of this object become (or stay) parts of a kinematic body.
  system()->MarkBodiesDirty();
}

void CharacterController::OnDisable() {
  Collider::OnDisable();
  if (system()) system()->MarkBodiesDirty();
  velocity_ = Vec3(0.0f);
}

}  // namespace engine

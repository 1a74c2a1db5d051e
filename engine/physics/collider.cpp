/*
 * Links collider components to the physics system and turns their local sizes into world-space
 * shapes and bounds. The first enable looks up the service, each enable stores the id it returns,
 * and disabling or destroying hands that id back. WorldBounds measures what ScaledShape returns,
 * so both follow the same scaling.
 */
#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/kinematic_body.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

Collider::~Collider() {
  // A world torn down frees its objects without destroy hooks; the service is still alive then.
  if (system_) system_->DestroyCollider(id_);
}

BodyKind Collider::bodyKind() const { return system_ ? system_->BodyKindOf(id_) : BodyKind::None; }

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

bool Collider::IsBody() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    const GameObject& o = t->gameObject();
    // A disabled Rigidbody does not end the search: a mover here or an ancestor can still make
    // this a body.
    if (const Rigidbody* rb = o.GetComponent<Rigidbody>(); rb && rb->enabled()) return true;
    // One list kept for every call (main thread only, as every collider): this is asked at each
    // trigger contact (a door swinging for every customer), and a new list was an allocation.
    static std::vector<KinematicBody*> bodies;
    bodies.clear();
    o.GetComponents<KinematicBody>(bodies);
    for (KinematicBody* k : bodies)
      if (dynamic_cast<Component*>(k)->enabled()) return true;
  }
  return false;
}

void Collider::WorldBounds(Vec3& boundsCenter, Vec3& halfExtents) const {
  const Transform& t = transform();
  const Vec3 scale = t.lossyScale();
  const Quat rotation = t.rotation();
  const ShapeDesc shape = ScaledShape(scale);
  // The offset keeps the scale's sign, so a mirrored object mirrors its centre, while ScaledShape
  // takes absolute sizes.
  boundsCenter = t.position() + rotation * (center * scale);
  switch (shape.type) {
    case ShapeType::Box: {
      const glm::mat3 r = glm::mat3_cast(rotation);
      // Sums how far each rotated box axis reaches along this world axis: half extents of 1 turned
      // 45 degrees about Y give about 1.414 on X and Z.
      for (int axis = 0; axis < 3; ++axis)
        halfExtents[axis] = std::fabs(r[0][axis]) * shape.halfExtents.x +
                            std::fabs(r[1][axis]) * shape.halfExtents.y +
                            std::fabs(r[2][axis]) * shape.halfExtents.z;
      break;
    }
    case ShapeType::Sphere:
      halfExtents = Vec3(shape.radius);
      break;
    case ShapeType::Capsule: {
      const Vec3 axis = rotation * Vec3(0.0f, 0.5f * shape.height - shape.radius, 0.0f);
      halfExtents = glm::abs(axis) + Vec3(shape.radius);
      break;
    }
  }
}

void Collider::OnEnable() {
  if (!system_) system_ = &world().Service<PhysicsSystem>();
  id_ = system_->EnableCollider(*this);
}

void Collider::OnDisable() {
  if (system_) system_->DisableCollider(id_);
}

void Collider::OnDestroy() {
  if (!system_) return;
  system_->DestroyCollider(id_);
  // The destructor calls DestroyCollider too; clearing the id keeps it from passing the destroyed
  // one again.
  id_ = {};
}

ShapeDesc BoxCollider::ScaledShape(Vec3 lossyScale) const {
  return ShapeDesc::Box(glm::abs(size * lossyScale) * 0.5f);
}

ShapeDesc SphereCollider::ScaledShape(Vec3 lossyScale) const {
  const Vec3 s = glm::abs(lossyScale);
  return ShapeDesc::Sphere(std::fabs(radius) * std::max({s.x, s.y, s.z}));
}

ShapeDesc CapsuleCollider::ScaledShape(Vec3 lossyScale) const {
  const Vec3 s = glm::abs(lossyScale);
  const float r = std::fabs(radius) * std::max(s.x, s.z);
  // At least two radii, so the cap offset in WorldBounds cannot go negative: radius 0.5, height 2
  // and scale (4, 1, 1) give radius 2 and height 4.
  return ShapeDesc::Capsule(r, std::max(std::fabs(height) * s.y, 2.0f * r));
}

}  // namespace engine

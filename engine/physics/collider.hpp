#pragma once
// Collider components: the scene side of PhysicsWorld colliders (see physics_system.hpp for how
// the two are kept in step).
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/physics_types.hpp"

namespace engine {

class PhysicsSystem;
class Rigidbody;

// Base of every collider component. Shape sizes are in the object's local space and scaled by its
// transform's lossy scale. Fields may be changed at any time; the physics phase applies them.
// Enabling creates the world collider (the first time) or enables it; disabling, deactivating or
// destroying ends its contacts without exit hooks; enabling again inside a trigger gives a new
// enter.
class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;
  Vec3 center{0.0f};

  Rigidbody* attachedRigidbody() const;  // on this object or an ancestor, else nullptr
  // Belongs to a Rigidbody, CharacterController or NavMeshAgent (self or ancestor).
  bool IsBody() const;
  ColliderId id() const { return id_; }  // the PhysicsWorld id (null while not created)
  // The kind the world was last given (None before creation).
  BodyKind bodyKind() const;

  // The world-space shape for a lossy scale: sizes scaled, a sphere by its largest axis, a
  // capsule's radius by its largest horizontal axis and its height by Y.
  virtual ShapeDesc ScaledShape(Vec3 lossyScale) const = 0;
  // Centre and half extents of the world-space box round the collider as its transform is now.
  void WorldBounds(Vec3& boundsCenter, Vec3& halfExtents) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  PhysicsSystem* system() const { return system_; }

 private:
  // What the physics system keeps of this collider (what the world was last told, its body)
  // lives in the system's record under id_; the component holds what a designer sets.
  PhysicsSystem* system_ = nullptr;  // set on first enable; the service outlives every object
  ColliderId id_;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1.0f};
  ShapeDesc ScaledShape(Vec3 lossyScale) const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ShapeDesc ScaledShape(Vec3 lossyScale) const override;
};

// Along local Y; the height is tip to tip.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  ShapeDesc ScaledShape(Vec3 lossyScale) const override;
};

}  // namespace engine

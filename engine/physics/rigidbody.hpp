#pragma once
// The rigid body component. See physics_system.hpp for how bodies map onto world colliders.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/slot_pool.hpp"
#include "engine/physics/physics_types.hpp"

namespace engine {

class Collider;
class PhysicsSystem;

// How a force is applied: Force and Acceleration act over the next physics step (newtons,
// metres per second squared), Impulse and VelocityChange at once (newton seconds, metres per
// second). Acceleration and VelocityChange ignore the mass.
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Added at run time or in scene data. Makes the colliders of its object (and children without their
// own Rigidbody) one dynamic body; after each physics step it writes the pose back to the transform.
// The world simulates one collider per body (the first enabled solid collider, preferring the
// body's own object); the others are carried along with its pose. A body without any collider
// still falls, as a point mass that touches nothing. Setting the transform's pose teleports it.
class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float mass = 1.0f;
  bool useGravity = true;
  bool isKinematic = false;  // kinematic: follows its transform, still counts as a body
  float drag = 0.0f, angularDrag = 0.05f;

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(Vec3 v);
  Vec3 centerOfMass() const;  // in the body object's local frame
  void SetCenterOfMass(Vec3 local);
  Vec3 worldCenterOfMass() const;
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Pushes the body away from `position`, lowered by upwardsModifier along Y (so it also lifts),
  // with a strength falling linearly from `force` at the point to 0 at `radius` (measured to the
  // centre of mass; radius <= 0 means no falloff).
  void AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);
  bool isSleeping() const;

  // The world collider that carries the body (null while it has none).
  ColliderId bodyId() const;
  // The physics system's key for this body's record (none before the first enable).
  BodyId bodyRecord() const { return record_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // The system's record of this body: its binding to the world, the motion and forces kept
  // while it has none, what the world was last given. Made at the first enable or the first
  // call that needs it; none until then.
  PhysicsSystem& physics();
  PhysicsSystem* system_ = nullptr;
  BodyId record_;
};

}  // namespace engine

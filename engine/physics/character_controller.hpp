#pragma once
#include "engine/physics/collider.hpp"
#include "engine/physics/kinematic_body.hpp"

namespace engine {

// A capsule collider that moves only by Move: collide and slide against solid colliders at once.
// It is a kinematic body for trigger contacts. Setting the transform's position teleports it.
// `center` places the capsule's middle in the object's frame (0, 1, 0 stands it on the object's
// origin for the default height). The gap kept from surfaces is the physics world's skin
// (PhysicsSettings::characterSkin); skinWidth is kept for data and tools.
class CharacterController : public Collider, public KinematicBody {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  float skinWidth = 0.01f;
  CharacterCollisions Move(Vec3 delta);                  // moves the transform; returns sides/above/below
  bool isGrounded() const { return collisions_.below; }  // below was touched by the last Move
  Vec3 velocity() const { return velocity_; }            // of the last Move, per second
  CharacterCollisions collisionFlags() const { return collisions_; }

  ShapeDesc ScaledShape(Vec3 lossyScale) const override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  CharacterCollisions collisions_;
  Vec3 velocity_{0.0f};
};

}  // namespace engine

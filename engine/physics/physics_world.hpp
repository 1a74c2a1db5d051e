#pragma once
// The physics world: colliders, trigger contacts, rigid bodies, ray casts, character sweeps and
// raycast vehicles, addressed by ids. It knows nothing of scene objects; a component layer maps
// ids to objects through each collider's user data.
//
// What it guarantees. A trigger contact exists while a trigger collider overlaps another enabled
// collider and at least one of the two belongs to a Kinematic or Dynamic body; colliders of one
// non-zero body group never contact each other. After Step the enter and exit events of that step
// are available, sorted by (trigger id, other id), each contact reported once: a contact of two
// triggers names the lower id as `trigger`, and the owner runs hooks on both sides. Exits are
// exact: they come in the first step the shapes no longer overlap (touching still counts as
// overlap). Disabling or destroying a collider ends its contacts with no exit event; enabling it
// again while it overlaps gives a new enter. Changing a collider's body kind or trigger flag keeps
// its contacts and lets the next step decide. Everything is deterministic for a given sequence of
// calls: no clock, no threads, fixed dt given to Step.
//
// What cannot be computed with is ignored rather than let into the solvers: a pose, centre,
// centre of mass, velocity, impulse or character move that is not finite leaves things as they
// were (a collider made with one stands at the origin, unturned), and sizes are clamped as
// SanitizeShape says.
//
// What it assumes. One thread. Poses of Static, Kinematic and bare colliders are set by the owner
// (SetColliderPose, cheap when nothing changed); Dynamic poses are owned by the world after
// creation and read back with GetColliderPose, though setting one teleports the body. A stale id is
// ignored by setters and reads as defaults from getters.
//
// The algorithm. Triggers never enter Bullet's dynamics: trigger overlaps come from our own pass
// (Bullet dynamic AABB trees for the broadphase, exact analytic shape tests, a sorted merge
// against last step's contacts; see trigger_contacts.hpp). Solid colliders and Dynamic bodies live
// in a Bullet discrete dynamics world, which is stepped only while there is a Dynamic body, so
// worlds of colliders that are only moved never pay for a dynamics step. Pose changes reach Bullet
// lazily: before a dynamics step or a ray cast. Ray casts (the vehicles' wheel rays too) take their
// candidates from Bullet's broadphase, character sweeps from a hashed grid of the solid colliders'
// boxes (box_grid.hpp, refreshed when a move asks, so a frame of hundreds of moves does not keep
// Bullet's tree current after each), and both meet the shapes with our exact geometry
// (world_shape.hpp), because Bullet's GJK casts drift by
// centimetres on floors and walls tens of metres long. MoveCharacter is collide and slide: up to
// `characterIterations` exact sweeps that stop one skin short of a surface, clipping the rest of
// the move against the surfaces met (a crease between two), then a push-out of anything left
// closer than the skin. A grazing hit does not block, which is what lets a character slide over
// the floor it stands on. The sweeps only look up the solids within the move and a few skins,
// as they cannot reach farther; the push-out looks farther only when it has pushed the character
// more than that margin. A character found with its core inside solid boxes (one placed around
// it) leaves them the shortest way sideways or up that passes through and ends in no other solid,
// or stays where it is when there is none. A box collider is moved as the upright capsule around
// it.
//
// The data. Collider and vehicle ids come from the engine's slot pool, their state sits in
// vectors at the ids' indices; each collider slot owns its
// Bullet shape and rigid body (every collider has one; it is in the Bullet world only while it is
// enabled and solid, or Dynamic). Dirty lists hold the slots whose pose changed since the trigger
// pass or since the last Bullet sync.
//
// Example:
//   engine::PhysicsWorld world;
//   auto floor = world.CreateCollider({.shape = engine::ShapeDesc::Box({10, 0.5f, 10}),
//                                      .position = {0, -0.5f, 0}});
//   auto zone = world.CreateCollider({.shape = engine::ShapeDesc::Box({1, 1, 1}),
//                                     .position = {0, 1, 5}, .isTrigger = true});
//   auto player = world.CreateCollider({.shape = engine::ShapeDesc::Capsule(0.5f, 2),
//                                       .center = {0, 1, 0}, .body = engine::BodyKind::Kinematic});
//   world.MoveCharacter(player, {0, 0, 0.1f});
//   world.Step(1.0f / 60.0f);
//   for (const engine::TriggerEvent& e : world.triggerEvents()) { ... }
#include <memory>
#include <span>

#include "engine/physics/physics_types.hpp"

namespace engine {

class PhysicsWorld {
 public:
  explicit PhysicsWorld(const PhysicsSettings& settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Colliders.
  ColliderId CreateCollider(const ColliderDesc& desc);
  void DestroyCollider(ColliderId id);
  bool IsValid(ColliderId id) const;
  void SetColliderPose(ColliderId id, glm::vec3 position, glm::quat rotation);
  Pose GetColliderPose(ColliderId id) const;
  void SetColliderEnabled(ColliderId id, bool enabled);
  bool IsColliderEnabled(ColliderId id) const;
  void SetColliderShape(ColliderId id, const ShapeDesc& shape);  // resize or reshape
  ShapeDesc GetColliderShape(ColliderId id) const;
  void SetColliderCenter(ColliderId id, glm::vec3 center);
  void SetColliderTrigger(ColliderId id, bool isTrigger);
  bool IsColliderTrigger(ColliderId id) const;
  void SetColliderLayer(ColliderId id, uint8_t layer);
  void SetBodyKind(ColliderId id, BodyKind kind);
  BodyKind GetBodyKind(ColliderId id) const;
  // Moves a collider to another body group (0: none). Its contacts stay; the next step decides.
  // Solid colliders of one group never collide in the dynamics either.
  void SetBodyGroup(ColliderId id, uint32_t group);
  uint32_t GetBodyGroup(ColliderId id) const;
  uint64_t GetUserData(ColliderId id) const;
  int colliderCount() const;

  // Rigid bodies: these act on Dynamic colliders (the setters store the value for any collider,
  // so a collider made Dynamic later keeps it). Velocities are world space, angular in radians/s.
  void SetMass(ColliderId id, float mass);
  float GetMass(ColliderId id) const;
  void SetUseGravity(ColliderId id, bool useGravity);
  void SetDamping(ColliderId id, float linear, float angular);
  // In the collider's local frame; by default the centre of mass is the shape's centre.
  void SetCenterOfMass(ColliderId id, glm::vec3 localCenterOfMass);
  glm::vec3 GetWorldCenterOfMass(ColliderId id) const;
  void SetLinearVelocity(ColliderId id, glm::vec3 velocity);
  glm::vec3 GetLinearVelocity(ColliderId id) const;
  void SetAngularVelocity(ColliderId id, glm::vec3 velocity);
  glm::vec3 GetAngularVelocity(ColliderId id) const;
  void AddImpulse(ColliderId id, glm::vec3 impulse);  // at the centre of mass
  void AddTorqueImpulse(ColliderId id, glm::vec3 angularImpulse);
  // An impulse of `force` along the line from the explosion point, lowered by upwardsModifier
  // along Y, to the body's centre of mass, scaled by 1 - d / radius where d is the distance from
  // the (unshifted) explosion point to the centre of mass; nothing at d >= radius. A radius <= 0
  // means no falloff at all.
  void AddExplosionForce(ColliderId id, float force, glm::vec3 position, float radius,
                         float upwardsModifier = 0.0f);
  bool IsSleeping(ColliderId id) const;

  // Simulation. Events stay valid until the next Step. They are a record of the step: a collider
  // disabled or destroyed by the hook of an earlier event still appears in later ones, so an owner
  // whose hooks may do that checks IsValid / IsColliderEnabled before delivering.
  void Step(float dt);
  std::span<const TriggerEvent> triggerEvents() const;
  bool InContact(ColliderId trigger, ColliderId other) const;  // order-insensitive

  void SetGravity(glm::vec3 gravity);
  glm::vec3 gravity() const;

  // Queries. Both ignore triggers and disabled colliders. A ray starting inside a collider does
  // not hit it. Distances beyond 10 km are clamped.
  RaycastHit Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask = ~0u);
  // Moves a (capsule) collider by delta, stopping at and sliding along solid colliders, and
  // returns its new position (the collider's pose position, not the shape centre). Its own body
  // group is ignored. The collider's pose is updated. `collisions`, when given, gets what
  // GetCharacterCollisions would say afterwards.
  glm::vec3 MoveCharacter(ColliderId character, glm::vec3 delta, CharacterCollisions* collisions = nullptr);
  CharacterCollisions GetCharacterCollisions(ColliderId character) const;

  // Raycast vehicles on a Dynamic chassis collider. Motor torque is N·m at the wheel (force at the
  // contact = torque / radius); brake torque likewise, and only brakes a wheel with no motor
  // torque; a positive steer angle turns the wheel's front towards +X of the chassis.
  VehicleId CreateVehicle(ColliderId chassis);
  void DestroyVehicle(VehicleId id);
  bool IsValid(VehicleId id) const;
  WheelId AddWheel(VehicleId vehicle, const WheelDesc& desc);
  void SetWheelMotorTorque(WheelId wheel, float torque);
  void SetWheelBrakeTorque(WheelId wheel, float torque);
  void SetWheelSteerAngle(WheelId wheel, float degrees);
  bool IsWheelGrounded(WheelId wheel) const;
  Pose GetWheelPose(WheelId wheel) const;     // centre and orientation, spin included
  float GetVehicleSpeed(VehicleId id) const;  // m/s along the chassis' +Z

  struct Impl;  // Bullet-side state, private to engine/physics

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

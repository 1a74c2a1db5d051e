#pragma once
// The physics service: keeps the scene's collider, rigid body and wheel components in step with
// one PhysicsWorld and delivers its trigger contacts to the components' hooks.
//
// What it guarantees. Once per frame, in the physics phase: every enabled collider that the world
// does not simulate takes its transform's world pose and lossy scale (shape, centre, trigger flag
// and layer too, each only when changed); rigid body settings and forces queued since the last
// phase are applied; vehicles are built for chassis that gained wheels; the world steps by
// deltaTime; simulated bodies write their poses back to their transforms; then the step's
// trigger contacts are delivered. For each contact, in the world's sorted order,
// OnTriggerEnter/OnTriggerExit(other) runs on every component of the trigger collider's object
// (then of its Rigidbody's object when that is another one), then the same on the other side
// with the trigger as `other`. A contact whose collider has been disabled, deactivated or
// destroyed meanwhile (by an earlier hook) is dropped, and a component whose object went
// inactive or was destroyed is skipped; components of an active object get the hooks whether
// or not they are enabled. Disabling, deactivating or destroying a collider ends its contacts
// with no exit; enabling it again while it overlaps gives a new enter (the world's rules).
//
// What it assumes. One world, one thread. A collider is a body when a Rigidbody, a
// CharacterController or a NavMeshAgent (any KinematicBody) is enabled on its object or an
// ancestor; the nearest such object owns it. Rigidbody, KinematicBody and reparenting changes are
// noticed by the components' hooks or by the ancestor chain changing, and applied in the next
// phase (or at once, when a Rigidbody call needs them). Ray casts and character moves see the
// poses of the last physics phase, except for the moving character itself; SyncTransforms brings
// every pose up to date sooner.
//
// The algorithm. Body kinds: the owner decides: Kinematic for a KinematicBody or a kinematic
// Rigidbody, Dynamic for a Rigidbody otherwise, else Static (navigation-static objects) or None.
// The world simulates one collider per dynamic body, its "main" collider (solid before trigger,
// the body's own object before its children); the other colliders of that body are kinematic and
// follow their transforms, which follow the body. Colliders of one body share a body group (the
// owner object's id) so they never touch each other. A body without a collider gets a point
// mass of its own. Each world collider's user data is the component's checked object id, so an
// event maps back to a live Collider or to nothing, never to freed memory.
//
// The data. Dense lists of the enabled colliders, rigid bodies and wheels (each component keeps
// its index for O(1) removal); per collider the last values handed to the world and the change
// counts of the transforms behind its pose, so a collider nothing touched skips its pose and
// costs a few compares per phase; one dirty flag for body kinds and one for vehicles;
// one stack of the components the deliveries under way reach, reused so that a delivery
// allocates nothing once warm.
//
// Example:
//   engine::World world;
//   auto& floor = world.CreateObject("Floor");
//   floor.AddComponent<engine::BoxCollider>().size = {20, 1, 20};
//   auto& zone = world.CreateObject("Zone");
//   zone.AddComponent<engine::BoxCollider>().isTrigger = true;
//   auto& crate = world.CreateObject("Crate");
//   crate.transform().SetPosition({0, 3, 0});
//   crate.AddComponent<engine::BoxCollider>();
//   crate.AddComponent<engine::Rigidbody>();   // falls through the zone onto the floor
//   world.Step(80);
#include <cstdint>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

class Collider;
class Rigidbody;
class WheelCollider;

struct RayHit {
  Collider* collider = nullptr;  // valid during this frame only
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
};

class PhysicsSystem final : public WorldService {
 public:
  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;

  uint32_t Phases() const override { return PhaseBit(FramePhase::Physics); }
  void OnPhase(FramePhase phase) override;

  // Nearest solid, enabled collider on a layer of the mask; triggers are never hit. `hit` may be
  // null.
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RayHit* hit);
  Vec3 gravity() const;
  void SetGravity(Vec3 g);
  PhysicsWorld& physicsWorld() { return world_; }

  // Colliders' poses and shapes from their transforms now (the physics phase does it anyway).
  void SyncTransforms();
  // Re-evaluate every collider's body at the next use (after a KinematicBody changes).
  void MarkBodiesDirty() { bodiesDirty_ = true; }
  // The component behind a world collider's user data, or null when it is gone.
  Collider* ColliderFromUserData(uint64_t userData) const;
  int enabledColliderCount() const { return static_cast<int>(colliders_.size()); }

  // --- for the components' hooks -----------------------------------------------------------
  void EnableCollider(Collider& c);
  void DisableCollider(Collider& c);
  void DestroyCollider(Collider& c);
  // One collider's pose and shape from its transform (a character before it moves).
  void SyncCollider(Collider& c);
  // A character's collide-and-slide move from where its transform stands; its transform follows.
  // Returns the new position.
  Vec3 MoveCharacter(Collider& c, Vec3 delta, CharacterCollisions& collisions);
  struct PoseStamp;
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  // Binds bodies to world colliders now if anything changed since the last phase.
  void EnsureBodies();
  // A body's mass, gravity and damping, and its centre of mass, to the world now.
  void PushSettings(Rigidbody& body);
  void PushCenterOfMass(Rigidbody& body);
  void AddWheel(WheelCollider& wheel);
  void RemoveWheel(WheelCollider& wheel);

 private:
  struct Evaluation;
  Evaluation Evaluate(const Collider& c) const;
  void ApplyBody(Collider& c, const Evaluation& e);
  void RefreshBodies();
  void BindBody(Rigidbody& body, Collider* main);
  void UnbindBody(Rigidbody& body);
  void PrepareBody(Rigidbody& body, float dt);
  void WriteBack(Rigidbody& body);
  void SyncCollider(Collider& c, const PoseStamp& stamp);
  void SyncColliders();
  bool HasChassis(const WheelCollider& wheel) const;
  void RebuildVehicles();
  void ApplyWheels();
  void DispatchEvents();
  void Deliver(Collider& self, Collider& other, bool enter);
  void DeliverToObject(GameObject& object, Collider& other, bool enter);
  bool Deliverable(const Collider& c);

  PhysicsWorld world_;
  std::vector<Collider*> colliders_;  // enabled ones; each knows its index
  std::vector<Rigidbody*> bodies_;    // enabled ones
  std::vector<WheelCollider*> wheels_;
  std::vector<VehicleId> vehicles_;
  std::vector<TriggerEvent> events_;  // copied: hooks may create or destroy colliders
  std::vector<Component*> targets_;   // the components of the deliveries under way
  bool bodiesDirty_ = false;
  bool wheelsDirty_ = false;
};

}  // namespace engine

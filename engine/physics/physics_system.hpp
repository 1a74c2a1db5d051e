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
// The data. The system keeps records apart from the components, which hold only what a designer
// sets: per collider component, under its world collider's index, what the world was last given
// and the change counts of the transforms behind its pose, so a collider nothing touched skips
// its pose and costs a few compares per phase; per Rigidbody, in a slot pool, its binding to a
// world collider, the motion and forces kept while unbound and what the world was last given.
// Dense lists of the enabled colliders, bodies and wheels (records know their place for O(1)
// removal); one dirty flag for body kinds and one for vehicles; one stack of the components the
// deliveries under way reach, reused so that a delivery allocates nothing once warm.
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

#include "engine/core/slot_pool.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

class Collider;
class KinematicBody;
class Rigidbody;
class WheelCollider;
enum class ForceMode;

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
  // The component behind a world collider, or null when there is none (gone, or a body's own
  // point mass).
  Collider* ColliderOf(ColliderId id) const;
  // The kind the world was last given for a component's collider (None when there is none).
  BodyKind BodyKindOf(ColliderId id) const;
  int enabledColliderCount() const { return static_cast<int>(colliders_.size()); }

  // --- for the components' hooks -----------------------------------------------------------
  // Creates the world collider the first time, enables it afterwards; returns its id.
  ColliderId EnableCollider(Collider& c);
  void DisableCollider(ColliderId id);
  void DestroyCollider(ColliderId id);
  // One collider's pose and shape from its transform (a character before it moves).
  void SyncCollider(Collider& c);
  // A character's collide-and-slide move from where its transform stands; its transform follows.
  // Returns the new position.
  Vec3 MoveCharacter(Collider& c, Vec3 delta, CharacterCollisions& collisions);

  // A Rigidbody's record, made once and kept until DestroyBody; AddBody and RemoveBody follow
  // its enable and disable.
  BodyId CreateBody(Rigidbody& body);
  void DestroyBody(BodyId body);
  void AddBody(BodyId body);
  void RemoveBody(BodyId body);
  // Binds bodies to world colliders now if anything changed since the last phase.
  void EnsureBodies();
  // The world collider carrying the body, null while it has none.
  ColliderId BodyCollider(BodyId body) const;
  // Binds pending changes first; true when the world simulates the body now.
  bool IsSimulated(BodyId body);
  // What the Rigidbody's calls of the same names do (see rigidbody.hpp).
  Vec3 BodyVelocity(BodyId body);
  void SetBodyVelocity(BodyId body, Vec3 v);
  Vec3 BodyAngularVelocity(BodyId body);
  void SetBodyAngularVelocity(BodyId body, Vec3 v);
  bool BodyCenterOfMass(BodyId body, Vec3& local) const;  // false while none was set
  void SetBodyCenterOfMass(BodyId body, Vec3 local);
  Vec3 BodyWorldCenterOfMass(BodyId body);
  void AddBodyForce(BodyId body, Vec3 force, ForceMode mode);
  void AddBodyTorque(BodyId body, Vec3 torque, ForceMode mode);
  bool IsBodySleeping(BodyId body);

  void AddWheel(WheelCollider& wheel);
  void RemoveWheel(WheelCollider& wheel);

  // What a collider's world pose and scale follow: its transform and every ancestor's. Over one
  // chain of ancestors the summed change counts only grow, so an equal stamp means nothing that
  // places the collider was touched since the last look.
  struct PoseStamp {
    uint64_t chain = 0;  // the ancestors, as ChainKey names them
    uint64_t changes = 0;
    bool operator==(const PoseStamp&) const = default;
  };

 private:
  // The physics side of a collider component, kept under its world collider's index: what the
  // world was last told, so an unchanged collider costs a few compares per phase, and its body.
  struct ColliderRecord {
    Collider* component = nullptr;  // null while the slot holds no component's collider
    ColliderId id;
    ShapeDesc appliedShape;
    Vec3 appliedCenter{0.0f};
    Vec3 appliedScale{1.0f};
    bool appliedTrigger = false;
    uint8_t appliedLayer = 0;
    BodyKind kind = BodyKind::None;
    uint32_t group = 0;
    uint64_t chainKey = 0;  // the ancestor chain seen last phase; a change re-evaluates the body
    PoseStamp pose;         // behind the pose the world was last given, when poseKnown
    bool poseKnown = false;
    bool listed = false;  // in colliders_, at listSlot
    uint32_t listSlot = 0;
  };
  // The physics side of a Rigidbody (as Box2D keeps a body's simulation state apart from it).
  struct BodyRecord {
    Rigidbody* component = nullptr;
    ColliderId main;       // the simulated collider, or the point-mass proxy; null while unbound
    bool proxy = false;    // main is our own point mass, not a collider component
    bool written = false;  // the transform's pose after the last step is the one below
    Vec3 writtenPosition{0.0f};
    Quat writtenRotation{1, 0, 0, 0};
    // Kept while unbound, handed to the world when it binds.
    Vec3 velocity{0.0f};
    Vec3 angularVelocity{0.0f};
    bool customCenterOfMass = false;
    Vec3 centerOfMass{0.0f};
    Vec3 pendingForce{0.0f};  // Force and Acceleration (as force) summed until the next step
    Vec3 pendingTorque{0.0f};
    Vec3 pendingAngularAcceleration{0.0f};
    // What the world was given since the body was bound; nothing yet while !settingsApplied.
    bool settingsApplied = false;
    float appliedMass = 0.0f;
    bool appliedGravity = true;
    float appliedDrag = 0.0f;
    float appliedAngularDrag = 0.0f;
    bool appliedKinematic = false;  // isKinematic when the bodies were last refreshed
    Collider* candidate = nullptr;  // scratch of a body refresh: the best main collider so far
    int candidateRank = 0;
    bool listed = false;  // in bodies_, at listSlot
    uint32_t listSlot = 0;
  };
  struct Evaluation;
  ColliderRecord* Record(ColliderId id);
  const ColliderRecord* Record(ColliderId id) const;
  ColliderRecord& RecordOf(const Collider& c) { return colliderRecords_[c.id().index]; }
  Evaluation Evaluate(const Collider& c) const;
  bool HasKinematicBody(const GameObject& o) const;
  void ApplyBody(ColliderRecord& r, const Evaluation& e);
  void RefreshBodies();
  void BindBody(BodyRecord& body, Collider* main);
  void UnbindBody(BodyRecord& body);
  bool Simulated(BodyRecord& body);
  void PushSettings(BodyRecord& body);
  void PushCenterOfMass(BodyRecord& body);
  void PrepareBody(BodyRecord& body, float dt);
  void WriteBack(BodyRecord& body);
  void SyncCollider(ColliderRecord& r, const Transform& t, const PoseStamp& stamp);  // t: r's
  void SyncColliders();
  bool HasChassis(const WheelCollider& wheel) const;
  void RebuildVehicles();
  void ApplyWheels();
  void DispatchEvents();
  // False when a hook freed either end (a scene swapped from it): nothing more is delivered.
  bool Deliver(Collider& self, Collider& other, bool enter);
  bool DeliverToObject(GameObject& object, Collider& other, bool enter);
  bool Deliverable(const Collider& c);

  PhysicsWorld world_;
  std::vector<ColliderRecord> colliderRecords_;  // by world collider index
  std::vector<Collider*> colliders_;             // enabled ones
  SlotPool<BodyRecord, BodyId> bodyRecords_;
  std::vector<uint32_t> bodies_;  // enabled ones, by record index
  std::vector<WheelCollider*> wheels_;
  std::vector<VehicleId> vehicles_;
  std::vector<TriggerEvent> events_;  // copied: hooks may create or destroy colliders
  // The components of the deliveries under way, by id: a hook that swaps the scene frees them.
  std::vector<ObjectId> targets_;
  mutable std::vector<KinematicBody*> kinematicScratch_;
  std::vector<Evaluation> evaluations_;  // a body refresh's, kept so that one allocates nothing
  bool bodiesDirty_ = false;
  bool wheelsDirty_ = false;
};

}  // namespace engine

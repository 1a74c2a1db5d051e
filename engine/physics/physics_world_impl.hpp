#pragma once
// Private to engine/physics (it includes Bullet): the state behind PhysicsWorld, shared by
// physics_world.cpp (colliders, bodies, stepping), physics_queries.cpp (ray casts, character
// sweeps) and physics_vehicles.cpp.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/slot_pool.hpp"
#include "engine/physics/box_grid.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/trigger_contacts.hpp"
#include "engine/physics/world_shape.hpp"

namespace engine {

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

inline bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(glm::quat q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

inline bool CountsAsBody(BodyKind kind) { return kind == BodyKind::Kinematic || kind == BodyKind::Dynamic; }

struct ColliderSlot {
  bool alive = false;  // the id pool's word, kept here for loops that hold only the slot
  ColliderDesc desc;   // shape, centre, flags, layer, group, user data; pose lives below
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

  // Body settings, kept for every collider so a later switch to Dynamic keeps them.
  float mass = 1.0f;
  bool useGravity = true;
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  bool customCenterOfMass = false;
  glm::vec3 centerOfMass{0.0f};  // collider-local; used when customCenterOfMass

  std::unique_ptr<btConvexShape> shape;       // the shape itself, centred at its own origin
  std::unique_ptr<btCompoundShape> compound;  // shape offset from a custom centre of mass
  std::unique_ptr<btRigidBody> body;
  bool inBullet = false;

  bool contactsDirty = false;
  bool bulletDirty = false;
  bool solidDirty = false;  // its box in the solids grid is stale
  // The shape as placed in the world and the half size of its bounds, built when first asked
  // after a change of shape or turn (a move without a turn shifts the centre at once): a moved
  // character is met by the next move, the grid and the trigger pass alike.
  mutable WorldShape placed;
  mutable glm::vec3 placedExtent{0.0f};
  // placed.axes * desc.center: a move without a turn adds it to the new position, the figure
  // PlacedCenter would give without its matrix product.
  mutable glm::vec3 placedOffset{0.0f};
  mutable bool placedValid = false;
  CharacterCollisions characterCollisions;
  BoxGrid::QueryCache nearSolids;  // a character's last look at the solids around it
  uint32_t vehicle = 0;            // vehicle slot of which this is the chassis; 0 when none

  // Where the Bullet body's origin sits in the collider's frame: the centre of mass for a Dynamic
  // body, the shape centre otherwise.
  glm::vec3 bodyOrigin() const {
    if (desc.body == BodyKind::Dynamic && customCenterOfMass) return centerOfMass;
    return desc.center;
  }
  // Solid colliders and Dynamic bodies need Bullet; triggers that are not Dynamic do not.
  bool wantsBullet() const {
    return alive && desc.enabled && (!desc.isTrigger || desc.body == BodyKind::Dynamic);
  }
};

// Which solid colliders a ray or a character sweep may meet.
struct SolidFilter {
  uint32_t layerMask = ~0u;
  uint32_t exclude = 0;  // a collider index to skip (the character, the chassis); 0 skips none
  uint32_t group = 0;    // a body group to skip; 0 skips none
};

struct ExactRayHit {
  bool hit = false;
  uint32_t index = 0;
  float distance = 0.0f;
  glm::vec3 normal{0.0f};
};

struct WheelState {
  glm::vec3 connectionPoint{0.0f};  // chassis collider frame
  float motorTorque = 0.0f;
  float brakeTorque = 0.0f;
  float radius = 0.4f;
};

// Casts a wheel's suspension ray against solid colliders other than its own chassis.
class VehicleRaycaster : public btVehicleRaycaster {
 public:
  VehicleRaycaster(const PhysicsWorld::Impl* impl, uint32_t chassis) : impl_(impl), chassis_(chassis) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  const PhysicsWorld::Impl* impl_;
  uint32_t chassis_;
};

struct VehicleSlot {
  bool alive = false;  // as ColliderSlot::alive
  bool inWorld = false;
  uint32_t chassis = 0;
  std::unique_ptr<VehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  std::vector<WheelState> wheels;
};

struct PhysicsWorld::Impl {
  explicit Impl(const PhysicsSettings& s);
  ~Impl();

  // Colliders.
  // Inline: every id call and every character move starts here.
  ColliderSlot* Find(ColliderId id) { return colliderIds.IsLive(id) ? &slots[id.index] : nullptr; }
  const ColliderSlot* Find(ColliderId id) const {
    return colliderIds.IsLive(id) ? &slots[id.index] : nullptr;
  }
  ColliderId IdOf(uint32_t index) const {
    const ColliderId id = colliderIds.IdAt(index);
    return {id.index, id.generation};
  }
  const WorldShape& ShapeOf(const ColliderSlot& s) const {
    if (!s.placedValid) {
      s.placed = PlaceShape(s.desc.shape, s.desc.center, s.position, s.rotation);
      s.placedExtent = AabbExtent(s.placed);
      s.placedOffset = s.placed.axes * s.desc.center;
      s.placedValid = true;
    }
    return s.placed;
  }
  // ComputeAabb(ShapeOf(s)), from what is kept.
  Aabb BoundsOf(const ColliderSlot& s) const {
    const glm::vec3 center = ShapeOf(s).center;
    return {center - s.placedExtent, center + s.placedExtent};
  }
  btTransform BodyTransform(const ColliderSlot& s) const;
  // SetColliderPose of a live slot. placeSolid: its box in the solids grid follows at once rather
  // than at the next character move (a character that has just moved: the next one's move would
  // place it anyway).
  void SetPose(uint32_t index, const glm::vec3& position, const glm::quat& rotation, bool placeSolid = false);
  void MarkMoved(uint32_t index, bool placeSolid = false);
  void RebuildShape(ColliderSlot& s);
  void CreateBody(uint32_t index);
  void ConfigureBody(ColliderSlot& s);
  void AddToBullet(uint32_t index);
  void RemoveFromBullet(uint32_t index);
  void AttachContacts(uint32_t index);
  // Takes a collider out of Bullet and the trigger pass, runs `change`, puts it back as it now
  // wants to be. keepContacts: see TriggerContacts::Erase.
  template <typename Change>
  void Reconfigure(uint32_t index, bool keepContacts, Change&& change);

  // Queries: Bullet's broadphase finds candidates, our exact geometry decides.
  bool Accepts(const SolidFilter& filter, uint32_t index) const;
  ExactRayHit CastRay(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                      const SolidFilter& filter) const;
  // Candidates for a character move, from the solids grid (brought up to date first). `cache`,
  // when given, is the mover's kept look (BoxGrid::QueryCache).
  void GatherSolids(const Aabb& box, const SolidFilter& filter, std::vector<uint32_t>& out,
                    BoxGrid::QueryCache* cache = nullptr);
  // Moves a character whose core is inside solid boxes out of them the shortest way that leads
  // into no other solid (more than it already touches); false, and `mover` kept, when none does.
  bool LeaveEnclosingSolids(WorldShape& mover, const SolidFilter& filter, glm::vec3 heading);
  void MarkSolidDirty(uint32_t index);
  void SyncSolids();

  // Bullet sync and stepping.
  void SyncBullet();
  void StepDynamics(float dt);
  void ReadBackDynamics();
  void UpdateContacts();

  // Vehicles.
  VehicleSlot* FindVehicle(VehicleId id);
  const VehicleSlot* FindVehicle(VehicleId id) const;
  void AttachVehicle(VehicleSlot& v);
  void DetachVehicle(VehicleSlot& v);
  void DestroyVehicleSlot(uint32_t index);
  void ApplyVehicleControls(float dt);
  void RefreshVehiclesOf(ColliderSlot& s);

  PhysicsSettings settings;
  // First so it outlives the broadphase whose pair cache holds it.
  std::unique_ptr<btOverlapFilterCallback> groupFilter;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  // Collider ids come from the engine's slot pool; a slot's state sits at its index here.
  SlotIdsOf<ColliderId> colliderIds;
  std::vector<ColliderSlot> slots;  // slot 0 unused
  std::vector<uint32_t> contactsDirty;
  std::vector<uint32_t> bulletDirty;
  std::vector<uint32_t> dynamicBodies;  // Dynamic colliders in the Bullet world, unordered
  std::vector<uint32_t> nearby;         // scratch for character moves
  // Solid colliders for character moves; boxes refreshed lazily, only when a move asks.
  BoxGrid solids;
  std::vector<uint32_t> solidsDirty;
  std::vector<WorldShape> nearbyShapes;
  std::vector<uint32_t> exitNearby;  // scratch for LeaveEnclosingSolids
  bool dynamicsSteppedLastStep = false;

  TriggerContacts contacts;
  std::vector<ContactChange> changes;
  std::vector<TriggerEvent> events;

  SlotIdsOf<VehicleId> vehicleIds;
  std::vector<VehicleSlot> vehicles;  // slot 0 unused
};

template <typename Change>
void PhysicsWorld::Impl::Reconfigure(uint32_t index, bool keepContacts, Change&& change) {
  ColliderSlot& s = slots[index];
  const bool hadContacts = contacts.Contains(index);
  RemoveFromBullet(index);
  if (hadContacts) contacts.Erase(index, keepContacts);
  change(s);
  s.placedValid = false;
  ConfigureBody(s);
  if (s.wantsBullet()) AddToBullet(index);
  if (s.alive && s.desc.enabled) AttachContacts(index);
  RefreshVehiclesOf(s);
}

}  // namespace engine

#include "engine/physics/physics_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/slot_list.hpp"
#include "engine/core/slot_pool.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/kinematic_body.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace engine {
namespace {

constexpr float kProxyRadius = 0.05f;

uint64_t PackId(ObjectId id) { return (static_cast<uint64_t>(id.generation) << 32) | id.index; }

constexpr uint64_t kChainBasis = 1469598103934665603ull;

uint64_t ChainStep(uint64_t key, const Transform* p) {
  return (key ^ reinterpret_cast<uintptr_t>(p)) * 1099511628211ull;
}

// Identifies the chain of ancestors; a change (reparenting) may give the collider another body.
uint64_t ChainKey(const Transform& t) {
  uint64_t key = kChainBasis;
  for (const Transform* p = t.parent(); p; p = p->parent()) key = ChainStep(key, p);
  return key;
}

}  // namespace

namespace {

PhysicsSystem::PoseStamp StampOf(const Transform& t) {
  PhysicsSystem::PoseStamp stamp;
  stamp.chain = kChainBasis;
  stamp.changes = t.changeCount();
  for (const Transform* p = t.parent(); p; p = p->parent()) {
    stamp.chain = ChainStep(stamp.chain, p);
    stamp.changes += p->changeCount();
  }
  return stamp;
}

bool SameShape(const ShapeDesc& a, const ShapeDesc& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case ShapeType::Box:
      return a.halfExtents == b.halfExtents;
    case ShapeType::Sphere:
      return a.radius == b.radius;
    case ShapeType::Capsule:
      return a.radius == b.radius && a.height == b.height;
  }
  return false;
}

// A wheel's fields as the vehicle takes them (the connection point is added when it is built).
WheelDesc WheelShape(const WheelCollider& w) {
  WheelDesc d;
  d.radius = w.radius;
  d.suspensionRestLength = w.suspensionDistance;
  d.suspensionStiffness = w.suspensionStiffness;
  d.dampingRelaxation = w.suspensionDamping;
  d.frictionSlip = w.frictionSlip;
  return d;
}

bool SameWheelShape(const WheelDesc& a, const WheelDesc& b) {
  return a.radius == b.radius && a.suspensionRestLength == b.suspensionRestLength &&
         a.suspensionStiffness == b.suspensionStiffness && a.dampingRelaxation == b.dampingRelaxation &&
         a.frictionSlip == b.frictionSlip;
}

uint8_t LayerOf(const GameObject& o) { return static_cast<uint8_t>(o.layer & 31); }

bool ObjectGone(const GameObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (t->gameObject().isDestroyQueued()) return true;
  return false;
}

Rigidbody* EnabledRigidbody(const GameObject& o) {
  Rigidbody* rb = o.GetComponent<Rigidbody>();
  return rb && rb->enabled() ? rb : nullptr;
}

}  // namespace

struct PhysicsSystem::Evaluation {
  BodyKind kind = BodyKind::None;
  uint32_t group = 0;
  Rigidbody* dynamicOwner = nullptr;  // the rigid body that simulates this collider's body
};

PhysicsSystem::PhysicsSystem(World& world) : WorldService(world) {
  colliderRecords_.reserve(512);
  colliders_.reserve(512);
  bodyRecords_.Reserve(64);
  bodies_.reserve(64);
  kinematicScratch_.reserve(8);
  evaluations_.reserve(512);
}

// The world frees its objects before its services, so no component outlives the system.
PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem::ColliderRecord* PhysicsSystem::Record(ColliderId id) {
  if (!id || id.index >= colliderRecords_.size()) return nullptr;
  ColliderRecord& r = colliderRecords_[id.index];
  return r.component && r.id == id ? &r : nullptr;
}

const PhysicsSystem::ColliderRecord* PhysicsSystem::Record(ColliderId id) const {
  return const_cast<PhysicsSystem*>(this)->Record(id);
}

Collider* PhysicsSystem::ColliderOf(ColliderId id) const {
  const ColliderRecord* r = Record(id);
  return r ? r->component : nullptr;
}

BodyKind PhysicsSystem::BodyKindOf(ColliderId id) const {
  const ColliderRecord* r = Record(id);
  return r ? r->kind : BodyKind::None;
}

Collider* PhysicsSystem::ColliderFromUserData(uint64_t userData) const {
  const ObjectId id{static_cast<uint32_t>(userData), static_cast<uint32_t>(userData >> 32)};
  auto* c = dynamic_cast<Collider*>(ObjectTable::Resolve(id));
  return c && ColliderOf(c->id()) == c ? c : nullptr;
}

// ---- bodies ---------------------------------------------------------------------------------

// Whether an enabled KinematicBody is on the object. One waiting for its deferred destroy no
// longer counts, as the lookups skip it; that rare case reads them into a list kept for it.
bool PhysicsSystem::HasKinematicBody(const GameObject& o) const {
  bool any = false;
  for (const auto& c : o.components())
    if (c->enabled() && dynamic_cast<const KinematicBody*>(c.get())) any = true;
  if (!any) return false;
  kinematicScratch_.clear();
  o.GetComponents<KinematicBody>(kinematicScratch_);
  for (KinematicBody* k : kinematicScratch_)
    if (dynamic_cast<Component*>(k)->enabled()) return true;
  return false;
}

// The nearest object (self first) with an enabled Rigidbody or KinematicBody owns the collider.
PhysicsSystem::Evaluation PhysicsSystem::Evaluate(const Collider& c) const {
  Evaluation e;
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    const GameObject& o = t->gameObject();
    Rigidbody* rb = EnabledRigidbody(o);
    const bool kinematic = HasKinematicBody(o);
    if (!rb && !kinematic) continue;
    e.group = o.objectId().index;
    if (rb && !rb->isKinematic && !kinematic) {
      e.kind = BodyKind::Dynamic;
      e.dynamicOwner = rb;
    } else {
      e.kind = BodyKind::Kinematic;
    }
    return e;
  }
  e.kind = c.gameObject().navigationStatic ? BodyKind::Static : BodyKind::None;
  return e;
}

void PhysicsSystem::ApplyBody(ColliderRecord& r, const Evaluation& e) {
  if (r.kind != e.kind) {
    world_.SetBodyKind(r.id, e.kind);
    r.kind = e.kind;
    r.poseKnown = false;  // a body the world simulated may have left its transform behind
  }
  if (r.group != e.group) {
    world_.SetBodyGroup(r.id, e.group);
    r.group = e.group;
  }
}

void PhysicsSystem::EnsureBodies() {
  if (bodiesDirty_) RefreshBodies();
}

// Re-evaluates every enabled collider, then picks each dynamic body's main collider: solid before
// trigger, the body's own object before its children, earlier enabled first.
void PhysicsSystem::RefreshBodies() {
  bodiesDirty_ = false;
  for (uint32_t i : bodies_) {
    BodyRecord& b = bodyRecords_.At(i);
    b.candidate = nullptr;
    b.candidateRank = 4;
    b.appliedKinematic = b.component->isKinematic;
    // Keep the motion of a body whose main collider may change below.
    if (b.main && world_.GetBodyKind(b.main) == BodyKind::Dynamic) {
      b.velocity = world_.GetLinearVelocity(b.main);
      b.angularVelocity = world_.GetAngularVelocity(b.main);
    }
  }
  evaluations_.resize(colliders_.size());
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider& c = *colliders_[i];
    RecordOf(c).chainKey = ChainKey(c.transform());
    Evaluation& e = evaluations_[i];
    e = Evaluate(c);
    if (Rigidbody* rb = e.dynamicOwner) {
      BodyRecord& b = *bodyRecords_.Get(rb->bodyRecord());
      const int rank = (c.isTrigger ? 2 : 0) + (&c.gameObject() == &rb->gameObject() ? 0 : 1);
      if (rank < b.candidateRank) {
        b.candidateRank = rank;
        b.candidate = &c;
      }
    }
  }
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider& c = *colliders_[i];
    Evaluation e = evaluations_[i];
    if (e.dynamicOwner && bodyRecords_.Get(e.dynamicOwner->bodyRecord())->candidate != &c)
      e.kind = BodyKind::Kinematic;
    ApplyBody(RecordOf(c), e);
  }
  for (uint32_t i : bodies_) {
    BodyRecord& b = bodyRecords_.At(i);
    const Rigidbody& rb = *b.component;
    const bool dynamic = !rb.isKinematic && !HasKinematicBody(rb.gameObject());
    if (dynamic)
      BindBody(b, b.candidate);
    else
      UnbindBody(b);
    b.candidate = nullptr;
  }
}

void PhysicsSystem::BindBody(BodyRecord& b, Collider* main) {
  const Rigidbody& rb = *b.component;
  ColliderId id;
  if (main) {
    id = main->id();
    if (b.proxy) world_.DestroyCollider(b.main);
    b.proxy = false;
  } else if (b.proxy && world_.IsValid(b.main)) {
    id = b.main;
  } else {
    // No collider: a point mass that touches nothing, so the body still falls.
    ColliderDesc d;
    d.shape = ShapeDesc::Sphere(kProxyRadius);
    d.position = rb.transform().position();
    d.rotation = rb.transform().rotation();
    d.body = BodyKind::Dynamic;
    d.isTrigger = true;
    d.bodyGroup = rb.gameObject().objectId().index;
    id = world_.CreateCollider(d);
    b.proxy = true;
  }
  if (id == b.main) return;
  b.main = id;
  b.written = false;
  b.settingsApplied = false;
  PushSettings(b);
  if (b.customCenterOfMass) PushCenterOfMass(b);
  world_.SetLinearVelocity(id, b.velocity);
  world_.SetAngularVelocity(id, b.angularVelocity);
  wheelsDirty_ = true;
}

void PhysicsSystem::UnbindBody(BodyRecord& b) {
  if (!b.main) return;
  if (world_.GetBodyKind(b.main) == BodyKind::Dynamic) {
    b.velocity = world_.GetLinearVelocity(b.main);
    b.angularVelocity = world_.GetAngularVelocity(b.main);
  }
  if (b.proxy) world_.DestroyCollider(b.main);
  b.proxy = false;
  b.main = {};
  b.written = false;
  wheelsDirty_ = true;
}

BodyId PhysicsSystem::CreateBody(Rigidbody& body) {
  BodyRecord record;
  record.component = &body;
  return bodyRecords_.Acquire(record);
}

void PhysicsSystem::DestroyBody(BodyId id) {
  RemoveBody(id);
  bodyRecords_.Release(id);
}

void PhysicsSystem::AddBody(BodyId id) {
  BodyRecord* b = bodyRecords_.Get(id);
  if (!b || b->listed) return;
  b->listed = true;
  b->listSlot = static_cast<uint32_t>(bodies_.size());
  bodies_.push_back(id.index);
  b->appliedKinematic = b->component->isKinematic;
  bodiesDirty_ = true;
}

void PhysicsSystem::RemoveBody(BodyId id) {
  BodyRecord* b = bodyRecords_.Get(id);
  if (!b) return;
  UnbindBody(*b);
  if (!b->listed) return;
  const uint32_t moved = bodies_.back();
  bodies_[b->listSlot] = moved;
  bodyRecords_.At(moved).listSlot = b->listSlot;
  bodies_.pop_back();
  b->listed = false;
  bodiesDirty_ = true;
}

ColliderId PhysicsSystem::BodyCollider(BodyId id) const {
  const BodyRecord* b = bodyRecords_.Get(id);
  return b ? b->main : ColliderId{};
}

// Each call that reads or drives the simulation first binds pending body changes, so a body
// added this frame can be pushed at once.
bool PhysicsSystem::Simulated(BodyRecord& b) {
  if (!b.component->isActiveAndEnabled()) return false;
  EnsureBodies();
  return b.main && world_.GetBodyKind(b.main) == BodyKind::Dynamic;
}

bool PhysicsSystem::IsSimulated(BodyId id) {
  BodyRecord* b = bodyRecords_.Get(id);
  return b && Simulated(*b);
}

Vec3 PhysicsSystem::BodyVelocity(BodyId id) {
  BodyRecord* b = bodyRecords_.Get(id);
  if (!b) return Vec3(0.0f);
  return Simulated(*b) ? world_.GetLinearVelocity(b->main) : b->velocity;
}

void PhysicsSystem::SetBodyVelocity(BodyId id, Vec3 v) {
  BodyRecord* b = bodyRecords_.Get(id);
  if (!b) return;
  b->velocity = v;
  if (Simulated(*b)) world_.SetLinearVelocity(b->main, v);
}

Vec3 PhysicsSystem::BodyAngularVelocity(BodyId id) {
  BodyRecord* b = bodyRecords_.Get(id);
  if (!b) return Vec3(0.0f);
  return Simulated(*b) ? world_.GetAngularVelocity(b->main) : b->angularVelocity;
}

void PhysicsSystem::SetBodyAngularVelocity(BodyId id, Vec3 v) {
  BodyRecord* b = bodyRecords_.Get(id);
  if (!b) return;
  b->angularVelocity = v;
  if (Simulated(*b)) world_.SetAngularVelocity(b->main, v);
}

bool PhysicsSystem::BodyCenterOfMass(BodyId id, Vec3& local) const {
  const BodyRecord* b = bodyRecords_.Get(id);
  if (!b || !b->customCenterOfMass) return false;
  local = b->centerOfMass;
  return true;
}

void PhysicsSystem::SetBodyCenterOfMass(BodyId id, Vec3 local) {
  BodyRecord* b = bodyRecords_.Get(id);
  if (!b) return;
  b->centerOfMass = local;
  b->customCenterOfMass = true;
  if (Simulated(*b)) PushCenterOfMass(*b);
}

Vec3 PhysicsSystem::BodyWorldCenterOfMass(BodyId id) {
  BodyRecord* b = bodyRecords_.Get(id);
  if (!b) return Vec3(0.0f);
  if (Simulated(*b)) return world_.GetWorldCenterOfMass(b->main);
  const Transform& t = b->component->transform();
  return t.position() + t.rotation() * b->centerOfMass;
}

void PhysicsSystem::AddBodyForce(BodyId id, Vec3 force, ForceMode mode) {
  BodyRecord* b = bodyRecords_.Get(id);
  if (!b || !Simulated(*b)) return;
  PushSettings(*b);
  switch (mode) {
    case ForceMode::Force:
      b->pendingForce += force;
      break;
    case ForceMode::Acceleration:
      b->pendingForce += force * b->component->mass;
      break;
    case ForceMode::Impulse:
      world_.AddImpulse(b->main, force);
      break;
    case ForceMode::VelocityChange:
      world_.SetLinearVelocity(b->main, world_.GetLinearVelocity(b->main) + force);
      break;
  }
}

void PhysicsSystem::AddBodyTorque(BodyId id, Vec3 torque, ForceMode mode) {
  BodyRecord* b = bodyRecords_.Get(id);
  if (!b || !Simulated(*b)) return;
  PushSettings(*b);
  switch (mode) {
    case ForceMode::Force:
      b->pendingTorque += torque;
      break;
    case ForceMode::Acceleration:
      b->pendingAngularAcceleration += torque;
      break;
    case ForceMode::Impulse:
      world_.AddTorqueImpulse(b->main, torque);
      break;
    case ForceMode::VelocityChange:
      world_.SetAngularVelocity(b->main, world_.GetAngularVelocity(b->main) + torque);
      break;
  }
}

bool PhysicsSystem::IsBodySleeping(BodyId id) {
  BodyRecord* b = bodyRecords_.Get(id);
  return b && Simulated(*b) && world_.IsSleeping(b->main);
}

void PhysicsSystem::PushSettings(BodyRecord& b) {
  if (!b.main) return;
  const Rigidbody& rb = *b.component;
  const bool all = !b.settingsApplied;
  b.settingsApplied = true;
  if (all || rb.mass != b.appliedMass) {
    world_.SetMass(b.main, std::max(rb.mass, 1e-4f));
    b.appliedMass = rb.mass;
  }
  if (all || rb.useGravity != b.appliedGravity) {
    world_.SetUseGravity(b.main, rb.useGravity);
    b.appliedGravity = rb.useGravity;
  }
  if (all || rb.drag != b.appliedDrag || rb.angularDrag != b.appliedAngularDrag) {
    // Bullet's damping is a fraction of velocity lost per second, so keep it below 1.
    world_.SetDamping(b.main, std::clamp(rb.drag, 0.0f, 0.99f), std::clamp(rb.angularDrag, 0.0f, 0.99f));
    b.appliedDrag = rb.drag;
    b.appliedAngularDrag = rb.angularDrag;
  }
}

// The centre of mass is given in the body's frame; the world wants it in the main collider's.
void PhysicsSystem::PushCenterOfMass(BodyRecord& b) {
  if (!b.main || !b.customCenterOfMass) return;
  const Transform& bodyT = b.component->transform();
  const Pose pose = world_.GetColliderPose(b.main);
  const Vec3 world = bodyT.position() + bodyT.rotation() * b.centerOfMass;
  world_.SetCenterOfMass(b.main, glm::inverse(pose.rotation) * (world - pose.position));
}

// Before a step: a transform moved by the game (not by our write-back) teleports the body, and
// forces queued since the last step act over this one.
void PhysicsSystem::PrepareBody(BodyRecord& b, float dt) {
  if (!b.main) return;
  PushSettings(b);
  const Transform& t = b.component->transform();
  if (!b.written || t.position() != b.writtenPosition || t.rotation() != b.writtenRotation) {
    const Collider* main = b.proxy ? nullptr : ColliderOf(b.main);
    const Transform& source = main ? main->transform() : t;
    world_.SetColliderPose(b.main, source.position(), source.rotation());
  }
  if (dt > 0.0f) {
    if (b.pendingForce != Vec3(0.0f)) world_.AddImpulse(b.main, b.pendingForce * dt);
    if (b.pendingTorque != Vec3(0.0f)) world_.AddTorqueImpulse(b.main, b.pendingTorque * dt);
    if (b.pendingAngularAcceleration != Vec3(0.0f))
      world_.SetAngularVelocity(b.main,
                                world_.GetAngularVelocity(b.main) + b.pendingAngularAcceleration * dt);
    b.pendingForce = b.pendingTorque = b.pendingAngularAcceleration = Vec3(0.0f);
  }
}

// After a step: the body's transform follows its main collider, keeping the main collider's
// object where it sits relative to the body.
void PhysicsSystem::WriteBack(BodyRecord& b) {
  if (!b.main || world_.GetBodyKind(b.main) != BodyKind::Dynamic) return;
  Rigidbody& rb = *b.component;
  Transform& t = rb.transform();
  const Pose pose = world_.GetColliderPose(b.main);
  const Collider* main = b.proxy ? nullptr : ColliderOf(b.main);
  if (!main || &main->gameObject() == &rb.gameObject()) {
    t.SetPosition(pose.position);
    t.SetRotation(pose.rotation);
  } else {
    const Transform& m = main->transform();
    const Quat inverse = glm::inverse(t.rotation());
    const Quat turn = inverse * m.rotation();
    const Vec3 offset = inverse * (m.position() - t.position());
    const Quat rotation = glm::normalize(pose.rotation * glm::inverse(turn));
    t.SetPosition(pose.position - rotation * offset);
    t.SetRotation(rotation);
  }
  b.writtenPosition = t.position();
  b.writtenRotation = t.rotation();
  b.written = true;
}

// ---- colliders ------------------------------------------------------------------------------

ColliderId PhysicsSystem::EnableCollider(Collider& c) {
  Evaluation e = Evaluate(c);
  if (e.dynamicOwner) {
    // Which collider the body simulates is decided by the next refresh; carried until then.
    e.kind = BodyKind::Kinematic;
    bodiesDirty_ = true;
  }
  Transform& t = c.transform();
  ColliderRecord* r = Record(c.id());
  if (!r) {
    const Vec3 scale = t.lossyScale();
    ColliderDesc d;
    d.shape = c.ScaledShape(scale);
    d.center = c.center * scale;
    d.position = t.position();
    d.rotation = t.rotation();
    d.body = e.kind;
    d.isTrigger = c.isTrigger;
    d.layer = LayerOf(c.gameObject());
    d.bodyGroup = e.group;
    d.userData = PackId(c.objectId());
    const ColliderId id = world_.CreateCollider(d);
    if (id.index >= colliderRecords_.size()) colliderRecords_.resize(id.index + 1);
    r = &colliderRecords_[id.index];
    *r = ColliderRecord{};
    r->component = &c;
    r->id = id;
    r->appliedShape = d.shape;
    r->appliedCenter = c.center;
    r->appliedScale = scale;
    r->appliedTrigger = c.isTrigger;
    r->appliedLayer = d.layer;
    r->kind = e.kind;
    r->group = e.group;
    r->chainKey = ChainKey(t);
    r->pose = StampOf(t);
    r->poseKnown = true;
  } else {
    r->chainKey = ChainKey(t);
    // Body and pose first, so a collider enabled inside a trigger is found there by the next
    // step.
    ApplyBody(*r, e);
    SyncCollider(*r, t, StampOf(t));
    world_.SetColliderEnabled(r->id, true);
  }
  if (!r->listed) {
    r->listed = true;
    r->listSlot = static_cast<uint32_t>(colliders_.size());
    colliders_.push_back(&c);
  }
  return r->id;
}

void PhysicsSystem::DisableCollider(ColliderId id) {
  ColliderRecord* r = Record(id);
  if (!r) return;
  world_.SetColliderEnabled(id, false);
  r->poseKnown = false;
  if (r->kind == BodyKind::Dynamic) bodiesDirty_ = true;  // its body needs another main
  if (!r->listed) return;
  Collider* moved = colliders_.back();
  colliders_[r->listSlot] = moved;
  RecordOf(*moved).listSlot = r->listSlot;
  colliders_.pop_back();
  r->listed = false;
}

void PhysicsSystem::DestroyCollider(ColliderId id) {
  if (!Record(id)) return;
  DisableCollider(id);
  world_.DestroyCollider(id);
  colliderRecords_[id.index] = ColliderRecord{};
}

void PhysicsSystem::SyncCollider(Collider& c) {
  if (ColliderRecord* r = Record(c.id())) {
    const Transform& t = c.transform();
    SyncCollider(*r, t, StampOf(t));
  }
}

void PhysicsSystem::SyncCollider(ColliderRecord& r, const Transform& t, const PoseStamp& stamp) {
  const Collider& c = *r.component;
  const bool moved = !r.poseKnown || stamp != r.pose;
  const Vec3 scale = moved ? t.lossyScale() : r.appliedScale;
  const ShapeDesc shape = c.ScaledShape(scale);
  if (!SameShape(shape, r.appliedShape)) {
    world_.SetColliderShape(r.id, shape);
    r.appliedShape = shape;
  }
  if (c.center != r.appliedCenter || (moved && scale != r.appliedScale)) {
    world_.SetColliderCenter(r.id, c.center * scale);
    r.appliedCenter = c.center;
    r.appliedScale = scale;
  }
  if (c.isTrigger != r.appliedTrigger) {
    world_.SetColliderTrigger(r.id, c.isTrigger);
    r.appliedTrigger = c.isTrigger;
  }
  const uint8_t layer = LayerOf(c.gameObject());
  if (layer != r.appliedLayer) {
    world_.SetColliderLayer(r.id, layer);
    r.appliedLayer = layer;
  }
  if (!moved) return;
  // The world owns a simulated body's pose; the body's teleport check handles its transform.
  if (r.kind != BodyKind::Dynamic) world_.SetColliderPose(r.id, t.position(), t.rotation());
  r.pose = stamp;
  r.poseKnown = true;
}

void PhysicsSystem::SyncColliders() {
  for (Collider* c : colliders_) {
    ColliderRecord& r = RecordOf(*c);
    const Transform& t = c->transform();
    const PoseStamp stamp = StampOf(t);
    SyncCollider(r, t, stamp);
    if (stamp.chain != r.chainKey) bodiesDirty_ = true;
  }
}

Vec3 PhysicsSystem::MoveCharacter(Collider& c, Vec3 delta, CharacterCollisions& collisions) {
  Transform& t = c.transform();
  collisions = {};
  ColliderRecord* r = Record(c.id());
  if (!r) return t.position();
  // The transform may have been set since the last move: that is a teleport, start from there.
  SyncCollider(*r, t, StampOf(t));
  const Vec3 after = world_.MoveCharacter(r->id, delta, &collisions);
  t.SetPosition(after);
  // The world already stands where the transform now says (under a parent the transform's
  // rounding may differ, and the next sync hands the world its own figure).
  if (r->poseKnown && t.position() == after) r->pose = StampOf(t);
  return after;
}

void PhysicsSystem::SyncTransforms() {
  SyncColliders();
  EnsureBodies();
  for (uint32_t i : bodies_) PrepareBody(bodyRecords_.At(i), 0.0f);
}

// ---- wheels ---------------------------------------------------------------------------------

void PhysicsSystem::AddWheel(WheelCollider& wheel) {
  SlotListAdd<WheelCollider, &WheelCollider::listIndex_>(wheels_, wheel);
  wheelsDirty_ = true;
}

void PhysicsSystem::RemoveWheel(WheelCollider& wheel) {
  if (!SlotListRemove<WheelCollider, &WheelCollider::listIndex_>(wheels_, wheel)) return;
  wheel.wheel_ = {};
  wheelsDirty_ = true;
}

// A simulated rigid body on the wheel's object or above it to carry the wheel.
bool PhysicsSystem::HasChassis(const WheelCollider& wheel) const {
  const Rigidbody* rb = wheel.attachedRigidbody();
  if (!rb) return false;
  const ColliderId main = rb->bodyId();
  return main && world_.GetBodyKind(main) == BodyKind::Dynamic;
}

// Bullet cannot take a wheel off a vehicle, so any change of wheels rebuilds them all.
void PhysicsSystem::RebuildVehicles() {
  wheelsDirty_ = false;
  for (VehicleId v : vehicles_) world_.DestroyVehicle(v);
  vehicles_.clear();
  for (WheelCollider* w : wheels_) {
    w->wheel_ = {};
    if (!HasChassis(*w)) continue;
    Rigidbody* rb = w->attachedRigidbody();
    const ColliderId main = rb->bodyId();
    const VehicleId vehicle = world_.CreateVehicle(main);
    if (std::find(vehicles_.begin(), vehicles_.end(), vehicle) == vehicles_.end())
      vehicles_.push_back(vehicle);
    const Pose chassis = world_.GetColliderPose(main);
    WheelDesc d = WheelShape(*w);
    d.connectionPoint = glm::inverse(chassis.rotation) * (w->transform().position() - chassis.position);
    w->wheel_ = world_.AddWheel(vehicle, d);
    w->applied_ = d;
  }
}

void PhysicsSystem::ApplyWheels() {
  for (WheelCollider* w : wheels_) {
    if (!w->wheel_) {
      // A wheel with no chassis waits for one without rebuilding every other car each phase
      // (which would reset their suspension and spin).
      if (HasChassis(*w)) wheelsDirty_ = true;
    } else if (!world_.IsValid(w->wheel_.vehicle)) {
      wheelsDirty_ = true;  // its chassis went
    } else if (!SameWheelShape(WheelShape(*w), w->applied_)) {
      wheelsDirty_ = true;  // size, suspension and grip live in the built vehicle
    }
  }
  if (wheelsDirty_) RebuildVehicles();
  for (WheelCollider* w : wheels_) {
    if (!w->wheel_) continue;
    world_.SetWheelMotorTorque(w->wheel_, w->motorTorque);
    world_.SetWheelBrakeTorque(w->wheel_, w->brakeTorque);
    world_.SetWheelSteerAngle(w->wheel_, w->steerAngle);
  }
}

// ---- the phase ------------------------------------------------------------------------------

void PhysicsSystem::OnPhase(FramePhase phase) {
  if (phase != FramePhase::Physics) return;
  const float dt = world().time.deltaTime;
  for (uint32_t i : bodies_) {
    const BodyRecord& b = bodyRecords_.At(i);
    if (b.component->isKinematic != b.appliedKinematic) bodiesDirty_ = true;
  }
  SyncColliders();
  EnsureBodies();
  for (uint32_t i : bodies_) PrepareBody(bodyRecords_.At(i), dt);
  if (!wheels_.empty() || wheelsDirty_) ApplyWheels();
  world_.Step(dt);
  for (uint32_t i : bodies_) WriteBack(bodyRecords_.At(i));
  DispatchEvents();
}

bool PhysicsSystem::Deliverable(const Collider& c) {
  if (!c.isActiveAndEnabled() || !world_.IsColliderEnabled(c.id()) || ObjectGone(c.gameObject()))
    return false;
  // A destroyed component stays in its object's list until the end of the frame: not to it.
  return !c.isDestroyQueued();
}

void PhysicsSystem::DispatchEvents() {
  const std::span<const TriggerEvent> events = world_.triggerEvents();
  if (events.empty()) return;
  events_.assign(events.begin(), events.end());
  for (const TriggerEvent& e : events_) {
    Collider* trigger = ColliderOf(e.trigger);
    Collider* other = ColliderOf(e.other);
    // Ended meanwhile by an earlier hook (disabled, deactivated, destroyed): no hooks at all.
    if (!trigger || !other) continue;
    if (!Deliverable(*trigger) || !Deliverable(*other)) continue;
    const bool enter = e.kind == ContactEventKind::Enter;
    if (Deliver(*trigger, *other, enter)) Deliver(*other, *trigger, enter);
  }
}

bool PhysicsSystem::Deliver(Collider& self, Collider& other, bool enter) {
  const ObjectId selfId = self.objectId();
  GameObject& object = self.gameObject();
  if (!DeliverToObject(object, other, enter)) return false;
  // Only an ancestor's Rigidbody lives on another object: a root has none to look for.
  if (!ObjectTable::Resolve(selfId)) return false;
  if (!object.transform().parent()) return true;
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &object)
    return DeliverToObject(rb->gameObject(), other, enter) && ObjectTable::Resolve(selfId);
  return true;
}

bool PhysicsSystem::DeliverToObject(GameObject& object, Collider& other, bool enter) {
  // The components as the contact is delivered; one a hook adds waits for the next contact.
  // They are kept on a stack shared by every delivery, so a delivery allocates nothing once
  // warm; indices stay valid whatever a hook appends. Everything is looked up again after each
  // hook: one that swaps the scene frees the old scene's objects at once.
  const ObjectId objectId = object.objectId();
  const ObjectId otherId = other.objectId();
  const size_t base = targets_.size();
  for (const auto& c : object.components()) targets_.push_back(c->objectId());
  const size_t end = targets_.size();
  bool alive = true;
  for (size_t i = base; i < end; ++i) {
    if (!ObjectTable::Resolve(objectId) || !ObjectTable::Resolve(otherId)) {
      alive = false;
      break;
    }
    if (!object.activeInHierarchy() || ObjectGone(object)) break;
    auto* c = static_cast<Component*>(ObjectTable::Resolve(targets_[i]));
    // A hook may have destroyed one since the list was read.
    if (!c || c->isDestroyQueued()) continue;
    if (enter)
      c->OnTriggerEnter(other);
    else
      c->OnTriggerExit(other);
  }
  targets_.resize(base);
  return alive && ObjectTable::Resolve(objectId) && ObjectTable::Resolve(otherId);
}

// ---- queries --------------------------------------------------------------------------------

bool PhysicsSystem::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RayHit* hit) {
  const float length = glm::length(direction);
  if (!(length > 0.0f)) return false;
  const RaycastHit r = world_.Raycast(origin, direction / length, maxDistance, layerMask);
  if (!r.hit) return false;
  if (hit) {
    hit->collider = ColliderOf(r.collider);
    hit->point = r.point;
    hit->normal = r.normal;
    hit->distance = r.distance;
  }
  return true;
}

Vec3 PhysicsSystem::gravity() const { return world_.gravity(); }
void PhysicsSystem::SetGravity(Vec3 g) { world_.SetGravity(g); }

}  // namespace engine

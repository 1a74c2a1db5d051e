#include "engine/physics/physics_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/slot_list.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/kinematic_body.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace engine {
namespace {

constexpr float kProxyRadius = 0.05f;

uint64_t PackId(ObjectId id) { return (static_cast<uint64_t>(id.generation) << 32) | id.index; }

// Identifies the chain of ancestors; a change (reparenting) may give the collider another body.
uint64_t ChainKey(const Transform& t) {
  uint64_t key = 1469598103934665603ull;
  for (const Transform* p = t.parent(); p; p = p->parent())
    key = (key ^ reinterpret_cast<uintptr_t>(p)) * 1099511628211ull;
  return key;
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

bool HasKinematicBody(const GameObject& o) {
  bool any = false;
  for (const auto& c : o.components())
    if (c->enabled() && dynamic_cast<const KinematicBody*>(c.get())) any = true;
  if (!any) return false;
  // Rare path: one waiting for its deferred destroy no longer counts, as the lookups skip it.
  std::vector<KinematicBody*> live;
  o.GetComponents<KinematicBody>(live);
  for (KinematicBody* k : live)
    if (dynamic_cast<Component*>(k)->enabled()) return true;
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
  colliders_.reserve(512);
  bodies_.reserve(64);
}

// The world frees its objects before its services, so no component outlives the system.
PhysicsSystem::~PhysicsSystem() = default;

Collider* PhysicsSystem::ColliderFromUserData(uint64_t userData) const {
  const ObjectId id{static_cast<uint32_t>(userData), static_cast<uint32_t>(userData >> 32)};
  auto* c = dynamic_cast<Collider*>(ObjectTable::Resolve(id));
  return c && c->system_ == this ? c : nullptr;
}

// ---- bodies ---------------------------------------------------------------------------------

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

void PhysicsSystem::ApplyBody(Collider& c, const Evaluation& e) {
  if (c.kind_ != e.kind) {
    world_.SetBodyKind(c.id_, e.kind);
    c.kind_ = e.kind;
  }
  if (c.group_ != e.group) {
    world_.SetBodyGroup(c.id_, e.group);
    c.group_ = e.group;
  }
}

void PhysicsSystem::EnsureBodies() {
  if (bodiesDirty_) RefreshBodies();
}

// Re-evaluates every enabled collider, then picks each dynamic body's main collider: solid before
// trigger, the body's own object before its children, earlier enabled first.
void PhysicsSystem::RefreshBodies() {
  bodiesDirty_ = false;
  for (Rigidbody* rb : bodies_) {
    rb->candidate_ = nullptr;
    rb->candidateRank_ = 4;
    rb->appliedKinematic_ = rb->isKinematic;
    // Keep the motion of a body whose main collider may change below.
    if (!rb->main_.IsNull() && world_.GetBodyKind(rb->main_) == BodyKind::Dynamic) {
      rb->velocity_ = world_.GetLinearVelocity(rb->main_);
      rb->angularVelocity_ = world_.GetAngularVelocity(rb->main_);
    }
  }
  std::vector<Evaluation> evaluations(colliders_.size());
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider& c = *colliders_[i];
    c.chainKey_ = ChainKey(c.transform());
    Evaluation& e = evaluations[i];
    e = Evaluate(c);
    if (Rigidbody* rb = e.dynamicOwner) {
      const int rank = (c.isTrigger ? 2 : 0) + (&c.gameObject() == &rb->gameObject() ? 0 : 1);
      if (rank < rb->candidateRank_) {
        rb->candidateRank_ = rank;
        rb->candidate_ = &c;
      }
    }
  }
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider& c = *colliders_[i];
    Evaluation e = evaluations[i];
    if (e.dynamicOwner && e.dynamicOwner->candidate_ != &c) e.kind = BodyKind::Kinematic;
    ApplyBody(c, e);
  }
  for (Rigidbody* rb : bodies_) {
    const bool dynamic = !rb->isKinematic && !HasKinematicBody(rb->gameObject());
    if (dynamic)
      BindBody(*rb, rb->candidate_);
    else
      UnbindBody(*rb);
    rb->candidate_ = nullptr;
  }
}

void PhysicsSystem::BindBody(Rigidbody& rb, Collider* main) {
  ColliderId id;
  if (main) {
    id = main->id_;
    if (rb.proxy_) world_.DestroyCollider(rb.main_);
    rb.proxy_ = false;
  } else if (rb.proxy_ && world_.IsValid(rb.main_)) {
    id = rb.main_;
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
    rb.proxy_ = true;
  }
  if (id == rb.main_) return;
  rb.main_ = id;
  rb.written_ = false;
  rb.appliedMass_ = -1.0f;
  rb.appliedDrag_ = rb.appliedAngularDrag_ = -1.0f;
  rb.appliedGravity_ = !rb.useGravity;
  PushSettings(rb);
  if (rb.customCenterOfMass_) PushCenterOfMass(rb);
  world_.SetLinearVelocity(id, rb.velocity_);
  world_.SetAngularVelocity(id, rb.angularVelocity_);
  wheelsDirty_ = true;
}

void PhysicsSystem::UnbindBody(Rigidbody& rb) {
  if (rb.main_.IsNull()) return;
  if (world_.GetBodyKind(rb.main_) == BodyKind::Dynamic) {
    rb.velocity_ = world_.GetLinearVelocity(rb.main_);
    rb.angularVelocity_ = world_.GetAngularVelocity(rb.main_);
  }
  if (rb.proxy_) world_.DestroyCollider(rb.main_);
  rb.proxy_ = false;
  rb.main_ = {};
  rb.written_ = false;
  wheelsDirty_ = true;
}

void PhysicsSystem::AddBody(Rigidbody& rb) {
  SlotListAdd<Rigidbody, &Rigidbody::listIndex_>(bodies_, rb);
  rb.appliedKinematic_ = rb.isKinematic;
  bodiesDirty_ = true;
}

void PhysicsSystem::RemoveBody(Rigidbody& rb) {
  UnbindBody(rb);
  if (SlotListRemove<Rigidbody, &Rigidbody::listIndex_>(bodies_, rb)) bodiesDirty_ = true;
}

void PhysicsSystem::PushSettings(Rigidbody& rb) {
  if (rb.main_.IsNull()) return;
  if (rb.mass != rb.appliedMass_) {
    world_.SetMass(rb.main_, std::max(rb.mass, 1e-4f));
    rb.appliedMass_ = rb.mass;
  }
  if (rb.useGravity != rb.appliedGravity_) {
    world_.SetUseGravity(rb.main_, rb.useGravity);
    rb.appliedGravity_ = rb.useGravity;
  }
  if (rb.drag != rb.appliedDrag_ || rb.angularDrag != rb.appliedAngularDrag_) {
    // Bullet's damping is a fraction of velocity lost per second, so keep it below 1.
    world_.SetDamping(rb.main_, std::clamp(rb.drag, 0.0f, 0.99f), std::clamp(rb.angularDrag, 0.0f, 0.99f));
    rb.appliedDrag_ = rb.drag;
    rb.appliedAngularDrag_ = rb.angularDrag;
  }
}

// The centre of mass is given in the body's frame; the world wants it in the main collider's.
void PhysicsSystem::PushCenterOfMass(Rigidbody& rb) {
  if (rb.main_.IsNull() || !rb.customCenterOfMass_) return;
  const Transform& bodyT = rb.transform();
  const Pose pose = world_.GetColliderPose(rb.main_);
  const Vec3 world = bodyT.position() + bodyT.rotation() * rb.centerOfMass_;
  world_.SetCenterOfMass(rb.main_, glm::inverse(pose.rotation) * (world - pose.position));
}

// Before a step: a transform moved by the game (not by our write-back) teleports the body, and
// forces queued since the last step act over this one.
void PhysicsSystem::PrepareBody(Rigidbody& rb, float dt) {
  if (rb.main_.IsNull()) return;
  PushSettings(rb);
  const Transform& t = rb.transform();
  if (!rb.written_ || t.position() != rb.writtenPosition_ || t.rotation() != rb.writtenRotation_) {
    const Collider* main = rb.proxy_ ? nullptr : ColliderFromUserData(world_.GetUserData(rb.main_));
    const Transform& source = main ? main->transform() : t;
    world_.SetColliderPose(rb.main_, source.position(), source.rotation());
  }
  if (dt > 0.0f) {
    if (rb.pendingForce_ != Vec3(0.0f)) world_.AddImpulse(rb.main_, rb.pendingForce_ * dt);
    if (rb.pendingTorque_ != Vec3(0.0f)) world_.AddTorqueImpulse(rb.main_, rb.pendingTorque_ * dt);
    if (rb.pendingAngularAcceleration_ != Vec3(0.0f))
      world_.SetAngularVelocity(rb.main_,
                                world_.GetAngularVelocity(rb.main_) + rb.pendingAngularAcceleration_ * dt);
    rb.pendingForce_ = rb.pendingTorque_ = rb.pendingAngularAcceleration_ = Vec3(0.0f);
  }
}

// After a step: the body's transform follows its main collider, keeping the main collider's
// object where it sits relative to the body.
void PhysicsSystem::WriteBack(Rigidbody& rb) {
  if (rb.main_.IsNull() || world_.GetBodyKind(rb.main_) != BodyKind::Dynamic) return;
  Transform& t = rb.transform();
  const Pose pose = world_.GetColliderPose(rb.main_);
  const Collider* main = rb.proxy_ ? nullptr : ColliderFromUserData(world_.GetUserData(rb.main_));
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
  rb.writtenPosition_ = t.position();
  rb.writtenRotation_ = t.rotation();
  rb.written_ = true;
}

// ---- colliders ------------------------------------------------------------------------------

void PhysicsSystem::EnableCollider(Collider& c) {
  Evaluation e = Evaluate(c);
  if (e.dynamicOwner) {
    // Which collider the body simulates is decided by the next refresh; carried until then.
    e.kind = BodyKind::Kinematic;
    bodiesDirty_ = true;
  }
  Transform& t = c.transform();
  c.chainKey_ = ChainKey(t);
  if (!world_.IsValid(c.id_)) {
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
    c.id_ = world_.CreateCollider(d);
    c.appliedShape_ = d.shape;
    c.appliedCenter_ = c.center;
    c.appliedScale_ = scale;
    c.appliedTrigger_ = c.isTrigger;
    c.appliedLayer_ = d.layer;
    c.kind_ = e.kind;
    c.group_ = e.group;
  } else {
    // Body and pose first, so a collider enabled inside a trigger is found there by the next
    // step.
    ApplyBody(c, e);
    SyncCollider(c);
    world_.SetColliderEnabled(c.id_, true);
  }
  SlotListAdd<Collider, &Collider::activeIndex_>(colliders_, c);
}

void PhysicsSystem::DisableCollider(Collider& c) {
  world_.SetColliderEnabled(c.id_, false);
  if (c.kind_ == BodyKind::Dynamic) bodiesDirty_ = true;  // its body needs another main
  SlotListRemove<Collider, &Collider::activeIndex_>(colliders_, c);
}

void PhysicsSystem::DestroyCollider(Collider& c) {
  DisableCollider(c);
  world_.DestroyCollider(c.id_);
  c.id_ = {};
  c.kind_ = BodyKind::None;
  c.group_ = 0;
}

void PhysicsSystem::SyncCollider(Collider& c) {
  if (!world_.IsValid(c.id_)) return;
  const Transform& t = c.transform();
  const Vec3 scale = t.lossyScale();
  const ShapeDesc shape = c.ScaledShape(scale);
  if (!SameShape(shape, c.appliedShape_)) {
    world_.SetColliderShape(c.id_, shape);
    c.appliedShape_ = shape;
  }
  if (c.center != c.appliedCenter_ || scale != c.appliedScale_) {
    world_.SetColliderCenter(c.id_, c.center * scale);
    c.appliedCenter_ = c.center;
    c.appliedScale_ = scale;
  }
  if (c.isTrigger != c.appliedTrigger_) {
    world_.SetColliderTrigger(c.id_, c.isTrigger);
    c.appliedTrigger_ = c.isTrigger;
  }
  const uint8_t layer = LayerOf(c.gameObject());
  if (layer != c.appliedLayer_) {
    world_.SetColliderLayer(c.id_, layer);
    c.appliedLayer_ = layer;
  }
  // The world owns a simulated body's pose; the body's teleport check handles its transform.
  if (c.kind_ != BodyKind::Dynamic) world_.SetColliderPose(c.id_, t.position(), t.rotation());
}

void PhysicsSystem::SyncColliders() {
  for (Collider* c : colliders_) {
    SyncCollider(*c);
    if (ChainKey(c->transform()) != c->chainKey_) bodiesDirty_ = true;
  }
}

void PhysicsSystem::SyncTransforms() {
  SyncColliders();
  EnsureBodies();
  for (Rigidbody* rb : bodies_) PrepareBody(*rb, 0.0f);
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
  return rb && !rb->main_.IsNull() && world_.GetBodyKind(rb->main_) == BodyKind::Dynamic;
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
    const VehicleId vehicle = world_.CreateVehicle(rb->main_);
    if (std::find(vehicles_.begin(), vehicles_.end(), vehicle) == vehicles_.end())
      vehicles_.push_back(vehicle);
    const Pose chassis = world_.GetColliderPose(rb->main_);
    WheelDesc d = WheelShape(*w);
    d.connectionPoint = glm::inverse(chassis.rotation) * (w->transform().position() - chassis.position);
    w->wheel_ = world_.AddWheel(vehicle, d);
    w->applied_ = d;
  }
}

void PhysicsSystem::ApplyWheels() {
  for (WheelCollider* w : wheels_) {
    if (w->wheel_.IsNull()) {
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
    if (w->wheel_.IsNull()) continue;
    world_.SetWheelMotorTorque(w->wheel_, w->motorTorque);
    world_.SetWheelBrakeTorque(w->wheel_, w->brakeTorque);
    world_.SetWheelSteerAngle(w->wheel_, w->steerAngle);
  }
}

// ---- the phase ------------------------------------------------------------------------------

void PhysicsSystem::OnPhase(FramePhase phase) {
  if (phase != FramePhase::Physics) return;
  const float dt = world().time.deltaTime;
  for (Rigidbody* rb : bodies_)
    if (rb->isKinematic != rb->appliedKinematic_) bodiesDirty_ = true;
  SyncColliders();
  EnsureBodies();
  for (Rigidbody* rb : bodies_) PrepareBody(*rb, dt);
  if (!wheels_.empty() || wheelsDirty_) ApplyWheels();
  world_.Step(dt);
  for (Rigidbody* rb : bodies_) WriteBack(*rb);
  DispatchEvents();
}

bool PhysicsSystem::Deliverable(const Collider& c) {
  if (!c.isActiveAndEnabled() || !world_.IsColliderEnabled(c.id_) || ObjectGone(c.gameObject())) return false;
  // A destroyed component stays in its object's list until the end of the frame: not to it.
  return !c.isDestroyQueued();
}

void PhysicsSystem::DispatchEvents() {
  const std::span<const TriggerEvent> events = world_.TriggerEvents();
  if (events.empty()) return;
  events_.assign(events.begin(), events.end());
  for (const TriggerEvent& e : events_) {
    Collider* trigger = ColliderFromUserData(e.triggerUserData);
    Collider* other = ColliderFromUserData(e.otherUserData);
    // Ended meanwhile by an earlier hook (disabled, deactivated, destroyed): no hooks at all.
    if (!trigger || !other || trigger->id_ != e.trigger || other->id_ != e.other) continue;
    if (!Deliverable(*trigger) || !Deliverable(*other)) continue;
    const bool enter = e.kind == ContactEventKind::Enter;
    Deliver(*trigger, *other, enter);
    Deliver(*other, *trigger, enter);
  }
}

void PhysicsSystem::Deliver(Collider& self, Collider& other, bool enter) {
  GameObject& object = self.gameObject();
  DeliverToObject(object, other, enter);
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &object)
    DeliverToObject(rb->gameObject(), other, enter);
}

void PhysicsSystem::DeliverToObject(GameObject& object, Collider& other, bool enter) {
  // The components as the contact is delivered; one a hook adds waits for the next contact.
  // They are kept on a stack shared by every delivery, so a delivery allocates nothing once
  // warm; indices stay valid whatever a hook appends.
  const size_t base = targets_.size();
  object.GetComponents<Component>(targets_);
  const size_t end = targets_.size();
  for (size_t i = base; i < end; ++i) {
    if (!object.activeInHierarchy() || ObjectGone(object)) break;
    Component* c = targets_[i];
    // A hook may have destroyed one since the list was read.
    if (c->isDestroyQueued()) continue;
    if (enter)
      c->OnTriggerEnter(other);
    else
      c->OnTriggerExit(other);
  }
  targets_.resize(base);
}

// ---- queries --------------------------------------------------------------------------------

bool PhysicsSystem::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RayHit* hit) {
  const float length = glm::length(direction);
  if (!(length > 0.0f)) return false;
  const RaycastHit r = world_.Raycast(origin, direction / length, maxDistance, layerMask);
  if (!r.hit) return false;
  if (hit) {
    hit->collider = ColliderFromUserData(r.userData);
    hit->point = r.point;
    hit->normal = r.normal;
    hit->distance = r.distance;
  }
  return true;
}

Vec3 PhysicsSystem::gravity() const { return world_.GetGravity(); }
void PhysicsSystem::SetGravity(Vec3 g) { world_.SetGravity(g); }

}  // namespace engine

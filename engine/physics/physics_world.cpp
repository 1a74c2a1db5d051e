/*
 * Keeps one slot per collider as the source of truth and carries its state to three consumers: the
 * Bullet dynamics world, the grid of solid boxes and the trigger contact pass. Pose setters write
 * the slot and queue its index on dirty lists; SyncBullet, SyncSolids and UpdateContacts drain
 * them later. Changes to shape, kind, trigger flag or group instead edit the slot inside
 * Reconfigure, because they affect how the body is built or filtered. Step runs the dynamics,
 * reads Dynamic poses back into the slots and only then updates contacts, so events reflect the
 * poses at the end of the step.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <typeinfo>

#include "engine/physics/physics_world_impl.hpp"

namespace engine {
namespace {

// Kinematic and static solids never need a pair with each other: neither can move the other.
constexpr int kImmovableMask =
    btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter);

// Makes `into` a T built from `args`. A collider that changes size every frame (scaled by a tween)
// keeps the storage of its shape: the old shape is ended and the new one built in its place,
// when it is of the same type.
template <class T, class... Args>
T& Remake(std::unique_ptr<btConvexShape>& into, Args... args) {
  // The exact type must match, since the new object has to fit the storage of the old one. The
  // arguments are taken by value, so they stay usable after the old shape has ended.
  if (btConvexShape* old = into.get(); old && typeid(*old) == typeid(T)) {
    auto* same = static_cast<T*>(old);
    same->~T();
    // The address does not change, so `into` still owns the object and a body or compound pointing
    // at it stays valid. The make_unique path below frees the old shape instead, and the body's
    // pointer must then be set again, as ConfigureBody does.
    return *new (same) T(args...);
  }
  into = std::make_unique<T>(args...);
  return static_cast<T&>(*into);
}

void MakeBulletShape(const ShapeDesc& shape, std::unique_ptr<btConvexShape>& into) {
  switch (shape.type) {
    case ShapeType::Box: {
      btBoxShape& box = Remake<btBoxShape>(into, ToBt(shape.halfExtents));
      // Bullet's margin sits inside the box; keep it smaller than the box itself.
      const float smallest = std::min({shape.halfExtents.x, shape.halfExtents.y, shape.halfExtents.z});
      // A box with a smallest half extent of 0.5 gets the 0.04 cap; one of 0.02 gets 0.01. The cap
      // gives way to the half rule below a half extent of 0.08.
      box.setMargin(std::min(0.04f, 0.5f * smallest));
      return;
    }
    case ShapeType::Sphere:
      Remake<btSphereShape>(into, shape.radius);
      return;
    case ShapeType::Capsule:
      // Bullet wants the distance between the centres of the two end spheres, while the
      // description holds the full height: radius 0.5 and height 2 give 1.
      Remake<btCapsuleShape>(into, shape.radius, shape.height - 2.0f * shape.radius);
      return;
  }
  // Reached only when the type matches none of the cases; the owner is then left with no shape.
  into.reset();
}

// Bullet's own mask test, plus: parts of one body group never make a pair, so the carried
// colliders of a body do not push its simulated one.
struct GroupFilter : btOverlapFilterCallback {
  explicit GroupFilter(const PhysicsWorld::Impl* w) : impl(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    // Both sides have to accept the other, so a mask of 0 on one of them is enough to refuse the
    // pair.
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    // The user index is the slot index that CreateBody stored. Zero or less stands for an object
    // without a slot, which has no group to compare.
    const int ia = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex();
    const int ib = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex();
    if (ia <= 0 || ib <= 0) return true;
    const uint32_t ga = impl->slots[static_cast<uint32_t>(ia)].desc.bodyGroup;
    // Group 0 means ungrouped: two colliders of group 0 may pair, two of group 3 may not, and 3
    // with 5 may. Bullet asks this when a pair is made, not for pairs it already holds.
    return ga == 0 || ga != impl->slots[static_cast<uint32_t>(ib)].desc.bodyGroup;
  }
  const PhysicsWorld::Impl* impl;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl: colliders

PhysicsWorld::Impl::Impl(const PhysicsSettings& s) : settings(s), contacts(s.broadphaseMargin) {
  // Bullet keeps plain pointers to the configuration, dispatcher, broadphase, solver and filter,
  // so they are built before the world that uses them and must outlive it.
  configuration = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  // Pairs are wanted only when the dynamics step; without this every moved bound (each
  // character move, each kinematic pose) collides its leaf against both trees at once.
  broadphase->m_deferedcollide = true;
  // A moved bound leaves the tree alone while it stays inside its leaf, which is grown ahead of
  // the motion by this share of the bound's size: a walking character's leaf is rebuilt every
  // few steps rather than every step. Queries get a few more candidates, met exactly anyway.
  broadphase->m_prediction = 2.0f;
  groupFilter = std::make_unique<GroupFilter>(this);
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(groupFilter.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                    configuration.get());
  world->setGravity(ToBt(settings.gravity));
  // Moved statics get their bounds refreshed by SyncBullet; sleeping bodies need none.
  world->setForceUpdateAllAabbs(false);
  // Entry 0 of both vectors is a placeholder: a slot whose vehicle is 0 has none, and GroupFilter
  // reads index 0 as no slot.
  slots.resize(1);
  vehicles.resize(1);
}

// Vehicles are detached while their chassis are still in the world. The bodies are then taken out
// before the slots free them, as the Bullet world would otherwise be left with pointers to freed
// bodies.
PhysicsWorld::Impl::~Impl() {
  for (uint32_t i = 1; i < vehicles.size(); ++i) {
    if (vehicles[i].alive) DetachVehicle(vehicles[i]);
  }
  for (ColliderSlot& s : slots) {
    if (s.inBullet) world->removeRigidBody(s.body.get());
    s.inBullet = false;
  }
}

// Bullet places a rigid body by its centre of mass, the slot by the collider's pose, so the body
// origin is turned and added. With the pose at zero, an origin of (0, 1, 0) and a quarter turn
// about X, the body stands at (0, 0, 1). The rotation is normalised because the slot may hold one
// that is not of unit length. ReadBackDynamics does the reverse.
btTransform PhysicsWorld::Impl::BodyTransform(const ColliderSlot& s) const {
  const glm::quat rotation = glm::normalize(s.rotation);
  return btTransform(ToBt(rotation), ToBt(s.position + rotation * s.bodyOrigin()));
}

// Queues the slot for each consumer that has to hear of the new pose. The flags keep a slot moved
// many times between two syncs from being listed again each time.
void PhysicsWorld::Impl::MarkMoved(uint32_t index, bool placeSolid) {
  ColliderSlot& s = slots[index];
  if (!s.contactsDirty) {
    s.contactsDirty = true;
    contactsDirty.push_back(index);
  }
  if (!s.bulletDirty) {
    s.bulletDirty = true;
    bulletDirty.push_back(index);
  }
  // In the grid means alive, in Bullet and solid (leaving any of those erases it), which is what
  // SyncSolids would check before placing it.
  if (!solids.Contains(index)) return;
  // Placing at once is skipped when the slot is already queued, since SyncSolids will place it
  // from its latest pose anyway.
  if (placeSolid && !s.solidDirty)
    solids.Place(index, BoundsOf(s));
  else
    MarkSolidDirty(index);
}

void PhysicsWorld::Impl::MarkSolidDirty(uint32_t index) {
  ColliderSlot& s = slots[index];
  if (s.solidDirty) return;
  s.solidDirty = true;
  solidsDirty.push_back(index);
}

// Decides from the state of the slot now, not from what queued it, so a collider that became a
// trigger or left Bullet in the meantime is erased rather than placed.
void PhysicsWorld::Impl::SyncSolids() {
  for (uint32_t index : solidsDirty) {
    ColliderSlot& s = slots[index];
    // Destroying a collider resets the flag but leaves its index in the list. If the index is
    // reused and queued again, it is listed twice; the first visit clears the flag and the second
    // does nothing.
    if (!s.solidDirty) continue;
    s.solidDirty = false;
    if (s.alive && s.inBullet && !s.desc.isTrigger)
      solids.Place(index, BoundsOf(s));
    else
      solids.Erase(index);
  }
  solidsDirty.clear();
}

// The sanitised sizes are written back to the description, so GetColliderShape returns what is
// really in use.
void PhysicsWorld::Impl::RebuildShape(ColliderSlot& s) {
  s.desc.shape = SanitizeShape(s.desc.shape);
  MakeBulletShape(s.desc.shape, s.shape);
}

// Needs the shape to exist already. Mass zero is only a start; ConfigureBody sets the real one.
// Body and shape live on the heap, so Bullet's pointers to them survive when the slots vector
// grows.
void PhysicsWorld::Impl::CreateBody(uint32_t index) {
  ColliderSlot& s = slots[index];
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, s.shape.get());
  s.body = std::make_unique<btRigidBody>(info);
  s.body->setUserIndex(static_cast<int>(index));
}

// Brings the (out of world) Bullet body in line with the slot: shape, kind, mass, flags, pose.
void PhysicsWorld::Impl::ConfigureBody(ColliderSlot& s) {
  btRigidBody& body = *s.body;
  const bool dynamic = s.desc.body == BodyKind::Dynamic;
  // The body may still point at the old compound until setCollisionShape below, so its shape must
  // not be used in between.
  s.compound.reset();
  btCollisionShape* shape = s.shape.get();
  // Where the shape's centre lies as seen from the centre of mass. A centre of (0, 1, 0) with a
  // body origin of (0, 0.2, 0) gives (0, 0.8, 0), and the compound holds the shape at that offset
  // because Bullet has no offset on the body itself.
  const glm::vec3 offset = s.desc.center - s.bodyOrigin();
  if (dynamic && offset != glm::vec3(0.0f)) {
    s.compound = std::make_unique<btCompoundShape>(false, 1);
    btTransform child = btTransform::getIdentity();
    child.setOrigin(ToBt(offset));
    s.compound->addChildShape(child, s.shape.get());
    shape = s.compound.get();
  }
  body.setCollisionShape(shape);

  // The three bits are cleared first, so a body that changes kind or stops being a trigger keeps
  // nothing of its former role.
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (s.desc.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (dynamic) {
    // Bullet takes a mass of zero to mean immovable, so zero and negative masses are raised to a
    // tiny one. The slot keeps the value it was given, and GetMass returns that.
    const float mass = std::max(s.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    s.shape->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    body.setCollisionFlags(flags);
    if (s.useGravity) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      // Bullet stores gravity as a force worked out from the mass, so this has to follow
      // setMassProps.
      body.setGravity(world->getGravity());
    } else {
      // Zero gravity alone would not last: adding the body to the world gives it the world's
      // gravity unless this flag is set.
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
    body.setDamping(s.linearDamping, s.angularDamping);
    // A chassis must not fall asleep, or its wheels would stop acting on it. The state is forced
    // because Bullet's ordinary setter refuses to leave DISABLE_DEACTIVATION, which a former
    // chassis has to do.
    body.forceActivationState(s.vehicle ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  } else {
    // Bullet marks a body of zero mass as static by itself, so the flags are written after this
    // call; the other way round a kinematic body would end up marked static too.
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    // Bullet derives a kinematic body's velocity from its motion each step, so what it pushes is
    // pushed at its speed.
    flags |= s.desc.body == BodyKind::Kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                : btCollisionObject::CF_STATIC_OBJECT;
    body.setCollisionFlags(flags);
    // A body that stops being Dynamic loses its speed, so it starts from rest if it is made
    // Dynamic again. The Dynamic branch leaves velocities alone, so a change of mass does not halt
    // a moving body.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(ACTIVE_TAG);
  }
  body.setCenterOfMassTransform(BodyTransform(s));
  body.updateInertiaTensor();
}

// Expects a body already set up by ConfigureBody. Calling it for a slot already in the world does
// nothing.
void PhysicsWorld::Impl::AddToBullet(uint32_t index) {
  ColliderSlot& s = slots[index];
  if (s.inBullet) return;
  int group = btBroadphaseProxy::StaticFilter;
  int mask = kImmovableMask;
  if (s.desc.body == BodyKind::Dynamic) {
    group = btBroadphaseProxy::DefaultFilter;
    // A Dynamic trigger is still simulated and falls, but with an empty mask it gets no pairs and
    // so passes through everything.
    mask = s.desc.isTrigger ? 0 : btBroadphaseProxy::AllFilter;
  } else if (s.desc.body == BodyKind::Kinematic) {
    group = btBroadphaseProxy::KinematicFilter;
  }
  // Poses set while the body was out of the world never reached it, as SyncBullet skips such
  // slots. Taking the pose here also makes a pending sync needless, so the dirty flag is dropped
  // below.
  s.body->setCenterOfMassTransform(BodyTransform(s));
  world->addRigidBody(s.body.get(), group, mask);
  s.inBullet = true;
  s.bulletDirty = false;
  if (!s.desc.isTrigger) MarkSolidDirty(index);
  if (s.desc.body == BodyKind::Dynamic) dynamicBodies.push_back(index);
}

// Does nothing for a slot outside the world, so callers need not check. The grid entry goes at
// once, not at the next SyncSolids.
void PhysicsWorld::Impl::RemoveFromBullet(uint32_t index) {
  ColliderSlot& s = slots[index];
  if (!s.inBullet) return;
  world->removeRigidBody(s.body.get());
  s.inBullet = false;
  solids.Erase(index);
  auto it = std::find(dynamicBodies.begin(), dynamicBodies.end(), index);
  // The last entry fills the gap, so the order is not kept: removing 4 from {4, 7, 9} leaves {9,
  // 7}.
  if (it != dynamicBodies.end()) {
    *it = dynamicBodies.back();
    dynamicBodies.pop_back();
  }
}

void PhysicsWorld::Impl::AttachContacts(uint32_t index) {
  const ColliderSlot& s = slots[index];
  contacts.Insert(index, s.desc.isTrigger, CountsAsBody(s.desc.body), s.desc.bodyGroup, ShapeOf(s),
                  BoundsOf(s));
}

// ---------------------------------------------------------------------------------------------
// Impl: stepping

void PhysicsWorld::Impl::SyncBullet() {
  for (uint32_t index : bulletDirty) {
    ColliderSlot& s = slots[index];
    if (!s.alive || !s.bulletDirty) continue;
    s.bulletDirty = false;
    // The flag is cleared even for a slot outside Bullet, since AddToBullet reads the current pose
    // when it enters.
    if (!s.inBullet) continue;
    btRigidBody& body = *s.body;
    const btTransform t = BodyTransform(s);
    switch (s.desc.body) {
      case BodyKind::Kinematic:
        // The interpolation transform keeps last step's pose, so the step derives the velocity.
        body.setWorldTransform(t);
        body.activate(true);
        break;
      case BodyKind::Dynamic:
        // This call moves the interpolation pose as well, so a teleport is not taken for motion.
        body.setCenterOfMassTransform(t);
        body.activate(true);
        break;
      case BodyKind::None:
      case BodyKind::Static:
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        break;
    }
    // Needed because the world is told not to refresh all bounds itself; without it a moved static
    // would keep its old box in the broadphase.
    world->updateSingleAabb(&body);
  }
  bulletDirty.clear();
}

void PhysicsWorld::Impl::StepDynamics(float dt) {
  // Pose changes stay queued for Bullet when no step is made. Clearing the flag makes the next
  // real step discard the motion gathered in the meantime.
  if (dynamicBodies.empty() || dt <= 0.0f) {
    dynamicsSteppedLastStep = false;
    return;
  }
  SyncBullet();
  // Must follow SyncBullet, which writes the new world transforms copied here. With both poses
  // equal, the first step after a pause sees kinematic bodies at rest.
  if (!dynamicsSteppedLastStep) {
    // Kinematic bodies moved while nothing was simulated; do not turn all that into velocity.
    for (ColliderSlot& s : slots) {
      if (s.inBullet && s.desc.body == BodyKind::Kinematic) {
        s.body->setInterpolationWorldTransform(s.body->getWorldTransform());
      }
    }
  }
  ApplyVehicleControls(dt);
  world->stepSimulation(dt, 0);  // no substeps: exactly one step of dt
  dynamicsSteppedLastStep = true;
  ReadBackDynamics();
}

void PhysicsWorld::Impl::ReadBackDynamics() {
  for (uint32_t index : dynamicBodies) {
    ColliderSlot& s = slots[index];
    const btTransform& t = s.body->getWorldTransform();
    const glm::quat rotation = ToGlm(t.getRotation());
    const glm::vec3 position = ToGlm(t.getOrigin()) - rotation * s.bodyOrigin();
    // A sleeping body reads back the same pose as the step before, so it costs no contact or grid
    // work.
    if (position == s.position && rotation == s.rotation) continue;
    // MarkMoved is not used here: it would queue the slot for SyncBullet, which would hand Bullet
    // its own pose back and wake the body, so that it could never come to rest.
    s.position = position;
    s.rotation = rotation;
    s.placedValid = false;
    if (solids.Contains(index)) MarkSolidDirty(index);
    if (!s.contactsDirty) {
      s.contactsDirty = true;
      contactsDirty.push_back(index);
    }
  }
}

void PhysicsWorld::Impl::UpdateContacts() {
  for (uint32_t index : contactsDirty) {
    ColliderSlot& s = slots[index];
    // The list may still name destroyed slots, or name a reused index twice; the flags drop both.
    if (!s.alive || !s.contactsDirty) continue;
    s.contactsDirty = false;
    contacts.Move(index, ShapeOf(s), BoundsOf(s));
  }
  contactsDirty.clear();
  changes.clear();
  contacts.Update(changes);
  // Ids and user data are copied into the event, so it stays readable after its colliders are
  // gone.
  for (const ContactChange& c : changes) {
    events.push_back({IdOf(c.first), IdOf(c.second),
                      c.enter ? ContactEventKind::Enter : ContactEventKind::Exit,
                      slots[c.first].desc.userData, slots[c.second].desc.userData});
  }
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld: colliders

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}

// Defined here rather than in the header, because destroying the unique_ptr needs the complete
// Impl.
PhysicsWorld::~PhysicsWorld() = default;

// The order matters: the body is built on the shape, configured while out of the world, and then
// added. The contact pass comes last and takes disabled colliders not at all, while
// SetColliderEnabled attaches them later.
ColliderId PhysicsWorld::CreateCollider(const ColliderDesc& desc) {
  Impl& w = *impl_;
  const uint32_t index = w.colliderIds.Acquire().index;
  // Growing the vector may move the slots, so the reference is taken only afterwards.
  if (index >= w.slots.size()) w.slots.resize(index + 1);
  ColliderSlot& s = w.slots[index];
  s.alive = true;
  s.desc = desc;
  // Keeps the layer a valid bit position for a 32-bit layer mask; layer 33 becomes 1.
  s.desc.layer = desc.layer & 31;
  // What cannot be placed is left at the origin, unturned.
  if (!Finite(desc.center)) s.desc.center = glm::vec3(0.0f);
  s.position = Finite(desc.position) ? desc.position : glm::vec3(0.0f);
  s.rotation = Finite(desc.rotation) ? desc.rotation : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  s.placedValid = false;
  s.mass = desc.mass;
  w.RebuildShape(s);
  w.CreateBody(index);
  w.ConfigureBody(s);
  if (s.wantsBullet()) w.AddToBullet(index);
  if (s.desc.enabled) w.AttachContacts(index);
  return w.IdOf(index);
}

// A vehicle on this chassis goes first, while the body still exists, and the body leaves Bullet
// before the slot reset frees it. The id is released last, once the slot is ready for reuse.
void PhysicsWorld::DestroyCollider(ColliderId id) {
  Impl& w = *impl_;
  ColliderSlot* s = w.Find(id);
  if (!s) return;
  if (s->vehicle) w.DestroyVehicleSlot(s->vehicle);
  w.RemoveFromBullet(id.index);
  w.contacts.Erase(id.index);
  *s = ColliderSlot{};
  w.colliderIds.Release(id);
}

bool PhysicsWorld::IsValid(ColliderId id) const { return impl_->Find(id) != nullptr; }

// Expects a live index and finite values; SetColliderPose checks both before calling.
void PhysicsWorld::Impl::SetPose(uint32_t index, const glm::vec3& position, const glm::quat& rotation,
                                 bool placeSolid) {
  ColliderSlot& s = slots[index];
  if (s.position == position && s.rotation == rotation) return;
  // Without a turn, the cached world-space shape only shifts, so its centre is moved and the rest
  // kept. A turn marks the cache invalid.
  if (s.placedValid && s.rotation == rotation)
    s.placed.center = position + s.placedOffset;
  else
    s.placedValid = false;
  s.position = position;
  s.rotation = rotation;
  MarkMoved(index, placeSolid);
}

void PhysicsWorld::SetColliderPose(ColliderId id, glm::vec3 position, glm::quat rotation) {
  if (!Finite(position) || !Finite(rotation)) return;
  if (impl_->Find(id)) impl_->SetPose(id.index, position, rotation);
}

Pose PhysicsWorld::GetColliderPose(ColliderId id) const {
  const ColliderSlot* s = impl_->Find(id);
  return s ? Pose{s->position, s->rotation} : Pose{};
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
  Impl& w = *impl_;
  ColliderSlot* s = w.Find(id);
  if (!s || s->desc.enabled == enabled) return;
  if (!enabled) {
    w.RemoveFromBullet(id.index);
    w.contacts.Erase(id.index);
    s->desc.enabled = false;
  } else {
    // Set before wantsBullet is asked, since a disabled collider does not belong in Bullet. Moves
    // made while disabled are picked up here, as both calls below read the current pose.
    s->desc.enabled = true;
    if (s->wantsBullet()) w.AddToBullet(id.index);
    w.AttachContacts(id.index);
  }
  w.RefreshVehiclesOf(*s);
}

bool PhysicsWorld::IsColliderEnabled(ColliderId id) const {
  const ColliderSlot* s = impl_->Find(id);
  return s && s->desc.enabled;
}

// Unlike SetColliderCenter or SetColliderTrigger, this does not test for an unchanged value, so
// each call rebuilds the shape.
void PhysicsWorld::SetColliderShape(ColliderId id, const ShapeDesc& shape) {
  if (!impl_->Find(id)) return;
  impl_->Reconfigure(id.index, true, [&](ColliderSlot& s) {
    s.desc.shape = shape;
    impl_->RebuildShape(s);
  });
}

ShapeDesc PhysicsWorld::GetColliderShape(ColliderId id) const {
  const ColliderSlot* s = impl_->Find(id);
  return s ? s->desc.shape : ShapeDesc{};
}

void PhysicsWorld::SetColliderCenter(ColliderId id, glm::vec3 center) {
  const ColliderSlot* s = impl_->Find(id);
  if (!s || s->desc.center == center || !Finite(center)) return;
  impl_->Reconfigure(id.index, true, [&](ColliderSlot& slot) { slot.desc.center = center; });
}

void PhysicsWorld::SetColliderTrigger(ColliderId id, bool isTrigger) {
  const ColliderSlot* s = impl_->Find(id);
  if (!s || s->desc.isTrigger == isTrigger) return;
  impl_->Reconfigure(id.index, true, [&](ColliderSlot& slot) { slot.desc.isTrigger = isTrigger; });
}

bool PhysicsWorld::IsColliderTrigger(ColliderId id) const {
  const ColliderSlot* s = impl_->Find(id);
  return s && s->desc.isTrigger;
}

// Storing it is enough: neither the Bullet filters nor the contact entry is given the layer.
void PhysicsWorld::SetColliderLayer(ColliderId id, uint8_t layer) {
  if (ColliderSlot* s = impl_->Find(id)) s->desc.layer = layer & 31;
}

void PhysicsWorld::SetBodyKind(ColliderId id, BodyKind kind) {
  const ColliderSlot* s = impl_->Find(id);
  if (!s || s->desc.body == kind) return;
  impl_->Reconfigure(id.index, true, [&](ColliderSlot& slot) { slot.desc.body = kind; });
}

BodyKind PhysicsWorld::GetBodyKind(ColliderId id) const {
  const ColliderSlot* s = impl_->Find(id);
  return s ? s->desc.body : BodyKind::None;
}

// A plain store would not do: the contact entry was given the group on insertion, and Bullet's
// existing pairs were filtered with the old one.
void PhysicsWorld::SetBodyGroup(ColliderId id, uint32_t group) {
  const ColliderSlot* s = impl_->Find(id);
  if (!s || s->desc.bodyGroup == group) return;
  impl_->Reconfigure(id.index, true, [&](ColliderSlot& slot) { slot.desc.bodyGroup = group; });
}

uint32_t PhysicsWorld::GetBodyGroup(ColliderId id) const {
  const ColliderSlot* s = impl_->Find(id);
  return s ? s->desc.bodyGroup : 0;
}

uint64_t PhysicsWorld::GetUserData(ColliderId id) const {
  const ColliderSlot* s = impl_->Find(id);
  return s ? s->desc.userData : 0;
}

int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliderIds.liveCount()); }

// ---------------------------------------------------------------------------------------------
// PhysicsWorld: rigid bodies

namespace {

// Gives null for a stale id, a collider outside Bullet or one that is not Dynamic. Velocities and
// impulses have no field in the slot, so setting them on such a collider has no effect.
btRigidBody* LiveDynamic(ColliderSlot* s) {
  return s && s->inBullet && s->desc.body == BodyKind::Dynamic ? s->body.get() : nullptr;
}

}  // namespace

void PhysicsWorld::SetMass(ColliderId id, float mass) {
  ColliderSlot* s = impl_->Find(id);
  if (!s || s->mass == mass) return;
  // Other kinds have zero mass in Bullet, so the value only waits in the slot until ConfigureBody
  // applies it to a Dynamic body.
  if (s->desc.body != BodyKind::Dynamic) {
    s->mass = mass;
    return;
  }
  impl_->Reconfigure(id.index, true, [&](ColliderSlot& slot) { slot.mass = mass; });
}

float PhysicsWorld::GetMass(ColliderId id) const {
  const ColliderSlot* s = impl_->Find(id);
  return s ? s->mass : 0.0f;
}

void PhysicsWorld::SetUseGravity(ColliderId id, bool useGravity) {
  ColliderSlot* s = impl_->Find(id);
  if (!s || s->useGravity == useGravity) return;
  s->useGravity = useGravity;
  if (s->desc.body != BodyKind::Dynamic) return;
  btRigidBody& body = *s->body;
  if (useGravity) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(impl_->world->getGravity());
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  // A sleeping body would otherwise hang in place after its gravity is switched on.
  body.activate(true);
}

void PhysicsWorld::SetDamping(ColliderId id, float linear, float angular) {
  ColliderSlot* s = impl_->Find(id);
  if (!s) return;
  s->linearDamping = linear;
  s->angularDamping = angular;
  if (s->desc.body == BodyKind::Dynamic) s->body->setDamping(linear, angular);
}

void PhysicsWorld::SetCenterOfMass(ColliderId id, glm::vec3 localCenterOfMass) {
  if (!impl_->Find(id) || !Finite(localCenterOfMass)) return;
  // The collider's pose stays as it is; only the point the body turns about moves, and with it the
  // offset of the shape inside the compound.
  impl_->Reconfigure(id.index, true, [&](ColliderSlot& s) {
    s.customCenterOfMass = true;
    s.centerOfMass = localCenterOfMass;
  });
}

glm::vec3 PhysicsWorld::GetWorldCenterOfMass(ColliderId id) const {
  const ColliderSlot* s = impl_->Find(id);
  if (!s) return glm::vec3(0.0f);
  return s->position + glm::normalize(s->rotation) * s->bodyOrigin();
}

void PhysicsWorld::SetLinearVelocity(ColliderId id, glm::vec3 velocity) {
  if (!Finite(velocity)) return;
  if (btRigidBody* body = LiveDynamic(impl_->Find(id))) {
    body->setLinearVelocity(ToBt(velocity));
    // Bullet does not integrate sleeping bodies, so without waking it the new velocity would not
    // move it.
    body->activate(true);
  }
}

glm::vec3 PhysicsWorld::GetLinearVelocity(ColliderId id) const {
  const ColliderSlot* s = impl_->Find(id);
  return s && s->desc.body == BodyKind::Dynamic ? ToGlm(s->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(ColliderId id, glm::vec3 velocity) {
  if (!Finite(velocity)) return;
  if (btRigidBody* body = LiveDynamic(impl_->Find(id))) {
    body->setAngularVelocity(ToBt(velocity));
    body->activate(true);
  }
}

glm::vec3 PhysicsWorld::GetAngularVelocity(ColliderId id) const {
  const ColliderSlot* s = impl_->Find(id);
  return s && s->desc.body == BodyKind::Dynamic ? ToGlm(s->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::AddImpulse(ColliderId id, glm::vec3 impulse) {
  if (!Finite(impulse)) return;
  if (btRigidBody* body = LiveDynamic(impl_->Find(id))) {
    body->applyCentralImpulse(ToBt(impulse));
    body->activate(true);
  }
}

void PhysicsWorld::AddTorqueImpulse(ColliderId id, glm::vec3 angularImpulse) {
  if (!Finite(angularImpulse)) return;
  if (btRigidBody* body = LiveDynamic(impl_->Find(id))) {
    body->applyTorqueImpulse(ToBt(angularImpulse));
    body->activate(true);
  }
}

// With force 100, radius 10, upwardsModifier 5, the explosion at the origin and the centre of mass
// at (0, 0, 5), the distance is 5 and the falloff 0.5. The direction runs from (0, -5, 0), about
// (0, 0.71, 0.71), giving an impulse of about (0, 35.4, 35.4).
void PhysicsWorld::AddExplosionForce(ColliderId id, float force, glm::vec3 position, float radius,
                                     float upwardsModifier) {
  btRigidBody* body = LiveDynamic(impl_->Find(id));
  if (!body) return;
  const glm::vec3 center = ToGlm(body->getCenterOfMassPosition());
  const float distance = glm::length(center - position);
  if (radius > 0.0f && distance >= radius) return;
  const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
  const glm::vec3 away = center - (position - glm::vec3(0.0f, upwardsModifier, 0.0f));
  const float length = glm::length(away);
  // A centre of mass right on the lowered point has no direction away from it, so the push goes
  // straight up and a division by zero is avoided.
  const glm::vec3 direction = length > 1e-6f ? away / length : glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::vec3 impulse = direction * (force * falloff);
  if (!Finite(impulse)) return;
  body->applyCentralImpulse(ToBt(impulse));
  body->activate(true);
}

bool PhysicsWorld::IsSleeping(ColliderId id) const {
  const ColliderSlot* s = impl_->Find(id);
  return s && s->inBullet && s->body->getActivationState() == ISLAND_SLEEPING;
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld: simulation

void PhysicsWorld::Step(float dt) {
  // Contacts are updated even when the dynamics are skipped, so colliders that are merely moved by
  // their owner still give events.
  impl_->events.clear();
  impl_->StepDynamics(dt);
  impl_->UpdateContacts();
}

std::span<const TriggerEvent> PhysicsWorld::triggerEvents() const { return impl_->events; }

bool PhysicsWorld::InContact(ColliderId a, ColliderId b) const {
  // The keys hold indices only, so a stale id must be turned away here, or it could match the
  // contact of a newer collider at the same index.
  if (!impl_->Find(a) || !impl_->Find(b)) return false;
  const std::span<const uint64_t> keys = impl_->contacts.contacts();
  // Binary search relies on the keys being sorted. Each contact is stored once with its trigger
  // first, hence the second lookup with the ids swapped.
  return std::binary_search(keys.begin(), keys.end(), TriggerContacts::Key(a.index, b.index)) ||
         std::binary_search(keys.begin(), keys.end(), TriggerContacts::Key(b.index, a.index));
}

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
  Impl& w = *impl_;
  w.settings.gravity = gravity;
  w.world->setGravity(ToBt(gravity));
  // Bullet only updates awake bodies; sleeping ones must not wake up with the old gravity.
  for (uint32_t index : w.dynamicBodies) {
    ColliderSlot& s = w.slots[index];
    // Bodies with gravity switched off keep the zero set by ConfigureBody or SetUseGravity.
    if (s.useGravity) s.body->setGravity(ToBt(gravity));
  }
}

glm::vec3 PhysicsWorld::gravity() const { return impl_->settings.gravity; }

}  // namespace engine

// Raycast vehicles: Bullet's btRaycastVehicle on a Dynamic chassis collider.
#include <cmath>

#include "engine/physics/physics_world.hpp"
#include "engine/physics/physics_world_impl.hpp"

namespace engine {
// Bullet's vehicle calls this with each wheel's suspension segment and takes a non-null result as
// ground contact. The filter carries the chassis' own index and body group so that a wheel doesn't
// rest on its own vehicle.
void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to,
                                btVehicleRaycasterResult& result) {
  const glm::vec3 origin = ToGlm(from);
  const glm::vec3 ray = ToGlm(to) - origin;
  const float length = glm::length(ray);
  // Written as a negation so that a NaN length is refused along with zero, before the division
  // below.
  if (!(length > 0.0f)) return nullptr;
  const SolidFilter filter{~0u, chassis_, impl_->slots[chassis_].desc.bodyGroup};
  const ExactRayHit hit = impl_->CastRay(origin, ray / length, length, filter);
  if (!hit.hit) return nullptr;
  // `ray` is not normalised, so the hit fraction scales it: a hit 0.6 along a 0.8 segment gives
  // 0.75 in both the point and m_distFraction.
  result.m_hitPointInWorld = ToBt(origin + ray * (hit.distance / length));
  result.m_hitNormalInWorld = ToBt(hit.normal);
  result.m_distFraction = hit.distance / length;
  return impl_->slots[hit.index].body.get();
}

// Null for a stale id. CreateVehicle may resize `vehicles`, so don't hold the pointer across it.
VehicleSlot* PhysicsWorld::Impl::FindVehicle(VehicleId id) {
  return vehicleIds.IsLive(id) ? &vehicles[id.index] : nullptr;
}

const VehicleSlot* PhysicsWorld::Impl::FindVehicle(VehicleId id) const {
  return const_cast<Impl*>(this)->FindVehicle(id);
}

void PhysicsWorld::Impl::AttachVehicle(VehicleSlot& v) {
  // A sleeping chassis would stop reading its wheels' controls.
  slots[v.chassis].body->forceActivationState(DISABLE_DEACTIVATION);
  // Tested after the activation state is forced, so a repeated call still renews that state but
  // never adds the action twice.
  if (v.inWorld) return;
  world->addAction(v.vehicle.get());
  v.inWorld = true;
}

// Only the world's action goes; the vehicle and its wheels stay in the slot, ready for
// AttachVehicle.
void PhysicsWorld::Impl::DetachVehicle(VehicleSlot& v) {
  if (!v.inWorld) return;
  world->removeAction(v.vehicle.get());
  v.inWorld = false;
}

// Must run after the chassis' centre of mass moves or its body enters or leaves Bullet. Vehicle
// index 0 means none, since that slot is never live.
void PhysicsWorld::Impl::RefreshVehiclesOf(ColliderSlot& s) {
  if (!s.vehicle) return;
  VehicleSlot& v = vehicles[s.vehicle];
  // Bullet keeps connection points relative to the centre of mass, which may have moved.
  for (int i = 0; i < static_cast<int>(v.wheels.size()); ++i) {
    // Derived afresh from the stored local point, so repeated calls don't accumulate: a point at y
    // -0.2 with the body origin at y 0.5 gives -0.7.
    v.vehicle->getWheelInfo(i).m_chassisConnectionPointCS =
        ToBt(v.wheels[i].connectionPoint - s.bodyOrigin());
  }
  if (s.inBullet && s.desc.body == BodyKind::Dynamic) {
    AttachVehicle(v);
  } else {
    DetachVehicle(v);
  }
}

void PhysicsWorld::Impl::DestroyVehicleSlot(uint32_t index) {
  VehicleSlot& v = vehicles[index];
  // Has to come before the slot is reset, which frees the btRaycastVehicle the world would still
  // point to.
  DetachVehicle(v);
  ColliderSlot& chassis = slots[v.chassis];
  chassis.vehicle = 0;
  // Lets the chassis sleep again. The force variant is needed because Bullet's setActivationState
  // won't leave DISABLE_DEACTIVATION.
  if (chassis.desc.body == BodyKind::Dynamic) chassis.body->forceActivationState(ACTIVE_TAG);
  v = VehicleSlot{};
  vehicleIds.Release(vehicleIds.IdAt(index));
}

// Turns the stored torques into Bullet's units, so `dt` must be the length of the step that
// follows. With radius 0.4, a motor torque of 200 becomes a force of 500, and a brake torque of
// 400 at dt 0.02 becomes an impulse of 20. AddWheel's lower bound on the radius keeps the
// divisions finite.
void PhysicsWorld::Impl::ApplyVehicleControls(float dt) {
  for (VehicleSlot& v : vehicles) {
    if (!v.alive || !v.inWorld) continue;
    for (int i = 0; i < static_cast<int>(v.wheels.size()); ++i) {
      const WheelState& wheel = v.wheels[i];
      v.vehicle->applyEngineForce(wheel.motorTorque / wheel.radius, i);
      // Bullet's brake is the most impulse rolling friction may apply in one step.
      v.vehicle->setBrake(std::fabs(wheel.brakeTorque) / wheel.radius * dt, i);
    }
  }
}

// A chassis carries at most one vehicle, so a second call returns the existing id; a stale chassis
// gives the null id. A chassis that isn't Dynamic still gets its vehicle, which stays out of the
// world until RefreshVehiclesOf finds it simulated.
VehicleId PhysicsWorld::CreateVehicle(ColliderId chassis) {
  Impl& w = *impl_;
  ColliderSlot* s = w.Find(chassis);
  if (!s) return {};
  if (s->vehicle) {
    const VehicleId existing = w.vehicleIds.IdAt(s->vehicle);
    return {existing.index, existing.generation};
  }
  const VehicleId id = w.vehicleIds.Acquire();
  const uint32_t index = id.index;
  // Growing may move the slots, so the reference is taken only afterwards.
  if (index >= w.vehicles.size()) w.vehicles.resize(index + 1);
  VehicleSlot& v = w.vehicles[index];
  v.alive = true;
  v.chassis = chassis.index;
  v.raycaster = std::make_unique<VehicleRaycaster>(&w, chassis.index);
  // Bullet keeps plain pointers to the body and the raycaster, so the slot owns the raycaster
  // alongside the vehicle.
  v.vehicle = std::make_unique<btRaycastVehicle>(btRaycastVehicle::btVehicleTuning(), s->body.get(),
                                                 v.raycaster.get());
  v.vehicle->setCoordinateSystem(0, 1, 2);  // right X, up Y, forward Z
  s->vehicle = index;
  w.RefreshVehiclesOf(*s);
  return {id.index, id.generation};
}

void PhysicsWorld::DestroyVehicle(VehicleId id) {
  if (impl_->FindVehicle(id)) impl_->DestroyVehicleSlot(id.index);
}

bool PhysicsWorld::IsValid(VehicleId id) const { return impl_->FindVehicle(id) != nullptr; }

// Wheels are only ever appended, to Bullet's list and to `wheels` together, so one index serves
// both.
WheelId PhysicsWorld::AddWheel(VehicleId id, const WheelDesc& desc) {
  Impl& w = *impl_;
  VehicleSlot* v = w.FindVehicle(id);
  if (!v) return {};
  const ColliderSlot& chassis = w.slots[v->chassis];
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = desc.suspensionStiffness;
  tuning.m_suspensionCompression = desc.dampingCompression;
  tuning.m_suspensionDamping = desc.dampingRelaxation;
  // Bullet takes this one in centimetres: 0.5 becomes 50.
  tuning.m_maxSuspensionTravelCm = desc.maxSuspensionTravel * 100.0f;
  tuning.m_frictionSlip = desc.frictionSlip;
  tuning.m_maxSuspensionForce = desc.maxSuspensionForce;
  const float radius = std::max(desc.radius, 1e-3f);
  // Bullet wants the connection point relative to the body origin (the centre of mass).
  const btVector3 connection = ToBt(desc.connectionPoint - chassis.bodyOrigin());
  btWheelInfo& info = v->vehicle->addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                           desc.suspensionRestLength, radius, tuning, false);
  info.m_rollInfluence = desc.rollInfluence;
  // Keeps the point in the collider's frame, from which RefreshVehiclesOf recomputes Bullet's, and
  // the clamped radius that the torque conversion divides by.
  v->wheels.push_back({desc.connectionPoint, 0.0f, 0.0f, radius});
  return {id, static_cast<uint32_t>(v->wheels.size() - 1)};
}

namespace {

bool HasWheel(const VehicleSlot* v, WheelId wheel) { return v && wheel.wheel < v->wheels.size(); }

}  // namespace

// Only stored here; ApplyVehicleControls hands it to Bullet, and it holds until set again. A stale
// wheel id is ignored.
void PhysicsWorld::SetWheelMotorTorque(WheelId wheel, float torque) {
  VehicleSlot* v = impl_->FindVehicle(wheel.vehicle);
  if (HasWheel(v, wheel)) v->wheels[wheel.wheel].motorTorque = torque;
}

void PhysicsWorld::SetWheelBrakeTorque(WheelId wheel, float torque) {
  VehicleSlot* v = impl_->FindVehicle(wheel.vehicle);
  if (HasWheel(v, wheel)) v->wheels[wheel.wheel].brakeTorque = torque;
}

// Unlike the torques, steering goes straight to Bullet, in radians.
void PhysicsWorld::SetWheelSteerAngle(WheelId wheel, float degrees) {
  VehicleSlot* v = impl_->FindVehicle(wheel.vehicle);
  if (HasWheel(v, wheel)) v->vehicle->setSteeringValue(glm::radians(degrees), static_cast<int>(wheel.wheel));
}

bool PhysicsWorld::IsWheelGrounded(WheelId wheel) const {
  const VehicleSlot* v = impl_->FindVehicle(wheel.vehicle);
  return HasWheel(v, wheel) &&
         v->vehicle->getWheelInfo(static_cast<int>(wheel.wheel)).m_raycastInfo.m_isInContact;
}

// A stale wheel id gives the default pose, at the origin without rotation.
Pose PhysicsWorld::GetWheelPose(WheelId wheel) const {
  const VehicleSlot* v = impl_->FindVehicle(wheel.vehicle);
  if (!HasWheel(v, wheel)) return {};
  const btTransform& t = v->vehicle->getWheelTransformWS(static_cast<int>(wheel.wheel));
  return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())};
}

float PhysicsWorld::GetVehicleSpeed(VehicleId id) const {
  const VehicleSlot* v = impl_->FindVehicle(id);
  if (!v) return 0.0f;
  const btRigidBody& body = *impl_->slots[v->chassis].body;
  // Column 2 is the chassis' +Z in world space, so the speed is signed: negative in reverse, with
  // sideways motion left out.
  return body.getLinearVelocity().dot(body.getWorldTransform().getBasis().getColumn(2));
}

}  // namespace engine

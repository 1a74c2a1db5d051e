/*
 * Passes a component's calls on to the agent that the navigation service keeps for it in a
 * NavWorld. Enabling looks up the service and enables the agent there; later calls go through
 * Ready, which yields the NavWorld only while the component is active and a mesh is baked. Calls
 * that change the agent push its fields first; reads skip that and fall back to defaults.
 */
#include "engine/nav/nav_mesh_agent.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {
namespace {

// The agent's colliders change body kind with it.
void BodiesChanged(World& world) {
  if (PhysicsSystem* physics = world.FindService<PhysicsSystem>()) physics->MarkBodiesDirty();
}

}  // namespace

// Can follow an OnDestroy that made the same call, so DestroyAgent must accept an agent already
// dropped.
NavMeshAgent::~NavMeshAgent() {
  if (system_) system_->DestroyAgent(*this);
}

void NavMeshAgent::OnEnable() {
  if (!system_) system_ = &world().Service<NavigationSystem>();
  system_->EnableAgent(*this);
  BodiesChanged(world());
}

void NavMeshAgent::OnDisable() {
  if (system_) system_->DisableAgent(*this);
  BodiesChanged(world());
}

void NavMeshAgent::OnDestroy() {
  if (system_) system_->DestroyAgent(*this);
}

NavWorld* NavMeshAgent::Ready(bool pushFields) const {
  if (!system_ || !isActiveAndEnabled()) return nullptr;
  auto& self = const_cast<NavMeshAgent&>(*this);
  // A mesh that failed to re-bake belongs to a scene that is gone: no mesh at all.
  if (!system_->EnsureBaked()) return nullptr;
  // Pushed before the caller acts, so a stoppingDistance changed just before SetDestination
  // already decides whether that call counts as arrived.
  if (pushFields) system_->SyncAgent(self);
  return &system_->navWorld();
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  NavWorld* nav = Ready();
  return nav && nav->SetDestination(id_, target);
}

Vec3 NavMeshAgent::destination() const {
  NavWorld* nav = Ready(false);
  // NavWorld keeps the old destination after arrival, so HasPath decides whether it still counts.
  return nav && nav->HasPath(id_) ? nav->Destination(id_) : transform().position();
}

float NavMeshAgent::remainingDistance() const {
  NavWorld* nav = Ready(false);
  return nav ? nav->RemainingDistance(id_) : 0.0f;
}

bool NavMeshAgent::hasPath() const {
  NavWorld* nav = Ready(false);
  return nav && nav->HasPath(id_);
}

Vec3 NavMeshAgent::velocity() const {
  NavWorld* nav = Ready(false);
  return nav ? nav->Velocity(id_) : Vec3(0.0f);
}

bool NavMeshAgent::isStopped() const {
  NavWorld* nav = Ready(false);
  return nav && nav->IsStopped(id_);
}

void NavMeshAgent::SetIsStopped(bool stopped) {
  if (NavWorld* nav = Ready()) nav->SetStopped(id_, stopped);
}

void NavMeshAgent::ResetPath() {
  if (NavWorld* nav = Ready()) nav->Stop(id_);
}

bool NavMeshAgent::Warp(Vec3 position) {
  NavWorld* nav = Ready();
  if (!nav || !nav->Warp(id_, position)) return false;
  // The transform takes the point snapped to the floor, not the argument; the warp has also
  // dropped any path.
  transform().SetPosition(nav->Position(id_));
  return true;
}

bool NavMeshAgent::isOnNavMesh() const {
  NavWorld* nav = Ready(false);
  return nav && nav->IsOnNavMesh(id_);
}

}  // namespace engine

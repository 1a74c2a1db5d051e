#include "engine/nav/navigation_system.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include <spdlog/spdlog.h>
#include <glm/geometric.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/slot_list.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"

namespace engine {
namespace {

NavAgentParams ParamsOf(const NavMeshAgent& a) {
  NavAgentParams p;
  p.speed = a.speed;
  p.acceleration = a.acceleration;
  p.angularSpeed = a.angularSpeed;
  p.stoppingDistance = a.stoppingDistance;
  p.radius = a.radius;
  p.height = a.height;
  p.avoidance = a.avoidance;
  return p;
}

constexpr float kYawTolerance = 0.01f;  // degrees

// Degrees; 0 faces +Z, 90 faces +X, as the crowd counts.
float YawOf(Quat rotation) {
  const Vec3 f = rotation * Vec3(0.0f, 0.0f, 1.0f);
  if (f.x * f.x + f.z * f.z < 1e-8f) return 0.0f;
  return std::atan2(f.x, f.z) * kRad2Deg;
}

// EulerToQuat({0, yaw, 0}) to the bit, without the two turns about x and z that are none.
Quat YawRotation(float yawDegrees) { return glm::angleAxis(yawDegrees * kDeg2Rad, Vec3(0, 1, 0)); }

}  // namespace

NavigationSystem::NavigationSystem(World& world) : WorldService(world) { agents_.reserve(256); }

// The world frees its objects before its services, so no agent outlives the system.
NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::MarkDirty() {
  dirty_ = true;
  failed_ = false;
  retryInPhase_ = false;
}

bool NavigationSystem::Bake() {
  NavBakeInput input;
  input.settings = settings;
  CollectBakeInput(input);
  dirty_ = false;
  lastWarning_.clear();
  for (const std::string& note : notes_) {
    spdlog::warn("{}", note);
    if (lastWarning_.empty()) lastWarning_ = note;
  }
  if (input.indices.empty() || !nav_.Bake(input)) {
    lastError_ = input.indices.empty() ? "no walkable floor: no enabled collider on a navigationStatic object"
                                       : nav_.lastError();
    failed_ = true;
    dirty_ = true;
    // A bake asked for by a hook may run while the scene is still being put together (or
    // before the game adds its floor): try once more in the next navigation phase.
    retryInPhase_ = !inPhase_;
    return false;
  }
  lastError_.clear();
  failed_ = false;
  // A bake drops every path; each enabled agent starts again from its transform (where it was
  // written last, or where a new scene put it), not from where the old mesh had it.
  // Each transform shows at once where its agent was placed (see PlaceTransform).
  for (NavMeshAgent* a : agents_) {
    const Vec3 p = a->transform().position();
    if (!nav_.IsOnNavMesh(a->id_) || !nav_.Warp(a->id_, p)) nav_.SetAgentEnabled(a->id_, true, p);
    PlaceTransform(*a);
  }
  return true;
}

bool NavigationSystem::WithinBakeExtent(Vec3 center, Vec3 half) {
  // The half extents' length bounds a box however it is turned.
  const float reach = glm::length(half);
  for (int i = 0; i < 3; ++i)
    if (!(std::abs(center[i]) + reach <= kMaxBakeExtent)) return false;  // NaN too
  return true;
}

void NavigationSystem::CollectBakeInput(NavBakeInput& input) const {
  colliders_.clear();
  notes_.clear();
  for (const Transform* root : world().roots()) CollectObject(root->gameObject(), input);
}

void NavigationSystem::CollectObject(const GameObject& object, NavBakeInput& input) const {
  // Active by its own flag below active parents, not activeInHierarchy: a scene being placed is
  // baked whole, so a hook of an object placed before the floor still finds the floor.
  if (!object.activeSelf() || object.isDestroyQueued()) return;
  const size_t base = colliders_.size();
  object.GetComponents<Collider>(colliders_);
  for (size_t i = base; i < colliders_.size(); ++i) {
    const Collider* c = colliders_[i];
    if (!c->enabled() || c->isTrigger) continue;
    const Transform& t = object.transform();
    const auto* box = dynamic_cast<const BoxCollider*>(c);
    Vec3 center;
    Vec3 half;
    Quat rotation{1, 0, 0, 0};
    if (box) {
      const Vec3 scale = t.lossyScale();
      rotation = t.rotation();
      center = t.position() + rotation * (c->center * scale);
      half = glm::abs(box->size * scale) * 0.5f;
    } else {
      c->WorldBounds(center, half);
    }
    // Far past any floor a scene walks on, the grid the bake lays over the floors would not fit
    // in memory (nor its cell counts in an int): such a collider is left out, and said.
    if (!WithinBakeExtent(center, half)) {
      if (notes_.size() < kMaxBakeNotes)
        notes_.push_back(object.Path() + ": a collider reaches past " + std::to_string(int(kMaxBakeExtent)) +
                         " units from the origin; left out of the navigation bake");
      continue;
    }
    if (object.navigationStatic)
      input.AddBox(center, half, rotation);
    else if (!c->IsBody())
      input.AddObstacle(center, half, rotation);
  }
  colliders_.resize(base);
  for (const Transform* child : object.transform().children()) CollectObject(child->gameObject(), input);
}

void NavigationSystem::PlaceTransform(NavMeshAgent& a) {
  Vec3 placed;
  float yaw;
  if (nav_.Pose(a.id_, placed, yaw)) a.transform().SetPosition(placed);
}

void NavigationSystem::EnableAgent(NavMeshAgent& a) {
  Transform& t = a.transform();
  a.applied_ = ParamsOf(a);
  if (!nav_.IsValid(a.id_)) {
    a.id_ = nav_.AddAgent(t.position(), a.applied_);
  } else {
    nav_.SetParams(a.id_, a.applied_);
    nav_.SetAgentEnabled(a.id_, true, t.position());
  }
  // A mesh waiting for its bake may belong to the scene before: the bake places the agent.
  if (!dirty_) PlaceTransform(a);
  // Start from the transform's facing, and leave the transform's rotation alone until it turns.
  a.writtenRotation_ = t.rotation();
  a.writtenYaw_ = YawOf(a.writtenRotation_);
  nav_.SetYaw(a.id_, a.writtenYaw_);
  SlotListAdd<NavMeshAgent, &NavMeshAgent::listIndex_>(agents_, a);
}

void NavigationSystem::DisableAgent(NavMeshAgent& a) {
  nav_.SetAgentEnabled(a.id_, false, a.transform().position());
  SlotListRemove<NavMeshAgent, &NavMeshAgent::listIndex_>(agents_, a);
}

void NavigationSystem::DestroyAgent(NavMeshAgent& a) {
  DisableAgent(a);
  nav_.RemoveAgent(a.id_);
  a.id_ = {};
}

void NavigationSystem::SyncAgent(NavMeshAgent& a) { PushChangedFields(a); }

inline void NavigationSystem::PushChangedFields(NavMeshAgent& a) {
  // Read straight off the fields: every phase asks this of every agent.
  // Compared by their bits, without a branch per field.
  const NavAgentParams& was = a.applied_;
  auto differ = [](float x, float y) { return std::bit_cast<uint32_t>(x) ^ std::bit_cast<uint32_t>(y); };
  const uint32_t changed = differ(a.speed, was.speed) | differ(a.acceleration, was.acceleration) |
                           differ(a.angularSpeed, was.angularSpeed) |
                           differ(a.stoppingDistance, was.stoppingDistance) | differ(a.radius, was.radius) |
                           differ(a.height, was.height) | static_cast<uint32_t>(a.avoidance != was.avoidance);
  if (!changed) return;
  const NavAgentParams p = ParamsOf(a);
  nav_.SetParams(a.id_, p);
  a.applied_ = p;
}

void NavigationSystem::OnPhase(FramePhase phase) {
  if (phase != FramePhase::Navigation) return;
  // Baked in the first phase after a load even with no agent enabled yet, so the mesh shows the
  // scene as it was loaded rather than as it stands when the first agent happens to appear.
  if (failed_ && retryInPhase_) {
    retryInPhase_ = false;
    failed_ = false;
  }
  inPhase_ = true;
  const bool baked = EnsureBaked();
  inPhase_ = false;
  if (!baked || agents_.empty()) return;
  for (NavMeshAgent* a : agents_) {
    PushChangedFields(*a);
    // A facing set by the game since our last write is where turning goes on from. The
    // rotation is compared first, so an untouched transform costs no trigonometry.
    if (a->updateRotation) {
      const Quat rotation = a->transform().rotation();
      // By its bits: +0 and -0 differ (a harmless recheck), and a NaN stays as it was.
      if (std::memcmp(&rotation, &a->writtenRotation_, sizeof(Quat)) != 0) {
        a->writtenRotation_ = rotation;
        const float yaw = YawOf(rotation);
        if (std::fabs(DeltaAngle(yaw, a->writtenYaw_)) > kYawTolerance) {
          nav_.SetYaw(a->id_, yaw);
          a->writtenYaw_ = yaw;
        }
      }
    }
  }
  nav_.Update(world().time.deltaTime);
  WriteTransforms();
}

void NavigationSystem::WriteTransforms() {
  for (NavMeshAgent* a : agents_) {
    Vec3 position;
    float yaw;
    if (!nav_.Pose(a->id_, position, yaw)) continue;
    Transform& t = a->transform();
    t.SetPosition(position);
    if (!a->updateRotation) continue;
    // Only a turn is written, so a facing the game gives a standing agent stays.
    if (yaw == a->writtenYaw_ || std::fabs(DeltaAngle(yaw, a->writtenYaw_)) < kYawTolerance) continue;
    t.SetRotation(YawRotation(yaw));
    a->writtenYaw_ = yaw;
    a->writtenRotation_ = t.rotation();
  }
}

}  // namespace engine

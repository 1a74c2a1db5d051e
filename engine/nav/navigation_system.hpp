#pragma once
// The navigation service: bakes one navigation mesh from the scene's colliders and moves the
// NavMeshAgent components on it.
//
// What it guarantees. The mesh is baked from the colliders of the loaded scene the first time it
// is needed after a scene load or MarkDirty (an agent call, or the next navigation phase):
// enabled colliders marked `navigationStatic` on objects active by their own flags and their
// parents' (so a scene still being placed counts whole, whatever the order of its objects) are
// walkable floors (a box by its most upward face, any other shape by the top of its bounding
// box); every other enabled, solid, non-trigger collider on such an object that is not a body
// is an obstacle, by its bounding box. Each navigation phase pushes changed agent fields to the
// crowd, steps it by deltaTime, then writes each enabled, placed agent's position (and, with
// updateRotation, its yaw) to its transform. A disabled agent is left alone; enabling it starts
// it from its transform.
//
// What it assumes. One world, one thread, Y up. The scene's floors and obstacles do not move
// between bakes (MarkDirty after moving one). Objects waiting for their deferred destroy are
// left out of a bake.
//
// The algorithm. A bake walks the scene's hierarchy once, collecting boxes for NavWorld::Bake. A
// failed bake leaves lastError() set and is not retried until the next MarkDirty or scene unload,
// so a scene with no floor costs nothing per frame; a bake that failed outside the navigation
// phase (a hook's agent call) is tried once more in the next phase. Agent fields are compared
// with the values last pushed, so unchanged agents cost a compare per phase.
//
// The data. The NavWorld (mesh and crowd), a dense list of enabled agents (each knows its
// index), the bake settings and a dirty flag.
//
// Example:
//   auto& floor = world.CreateObject("Floor");
//   floor.navigationStatic = true;
//   floor.transform().SetPosition({0, -0.5f, 0});
//   floor.AddComponent<engine::BoxCollider>().size = {20, 1, 20};
//   auto& walker = world.CreateObject("Walker");
//   auto& agent = walker.AddComponent<engine::NavMeshAgent>();
//   agent.SetDestination({5, 0, 5});   // bakes, then plans
//   while (agent.hasPath()) world.Step();
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/nav/nav_world.hpp"

namespace engine {

class Collider;
class NavMeshAgent;

class NavigationSystem final : public WorldService {
 public:
  explicit NavigationSystem(World& world);
  ~NavigationSystem() override;

  uint32_t Phases() const override { return PhaseBit(FramePhase::Navigation); }
  void OnPhase(FramePhase phase) override;
  void OnSceneUnloaded() override { MarkDirty(); }

  void MarkDirty();  // re-bake before the next use
  bool Bake();       // now; false with lastError() set
  const std::string& lastError() const { return lastError_; }
  // The first collider the last bake left out (past kMaxBakeExtent), empty when none was.
  const std::string& lastWarning() const { return lastWarning_; }
  NavWorld& navWorld() { return nav_; }

  // A collider reaching further than this from the origin on any axis is left out of the bake,
  // with a warning naming its object: the bake's grid over such bounds would not fit in memory.
  static constexpr float kMaxBakeExtent = 10000.0f;

  // Used by the next bake.
  NavBakeSettings settings;
  // Bakes when dirty; true when a mesh is ready.
  bool EnsureBaked() {
    if (dirty_ && !failed_) Bake();
    return !dirty_ && nav_.isBaked();
  }
  bool isDirty() const { return dirty_; }
  // The floors and obstacles a bake would use now.
  void CollectBakeInput(NavBakeInput& input) const;
  int agentCount() const { return static_cast<int>(agents_.size()); }

  // --- for the agents' hooks ---------------------------------------------------------------
  void EnableAgent(NavMeshAgent& agent);
  void DisableAgent(NavMeshAgent& agent);
  void DestroyAgent(NavMeshAgent& agent);
  void SyncAgent(NavMeshAgent& agent);  // pushes changed fields to the crowd

 private:
  void CollectObject(const GameObject& object, NavBakeInput& input) const;
  static bool WithinBakeExtent(Vec3 center, Vec3 half);
  static constexpr size_t kMaxBakeNotes = 8;           // a scene of far objects says the first few
  inline void PushChangedFields(NavMeshAgent& agent);  // SyncAgent, inline in the phase's walk
  void WriteTransforms();
  // An agent placed by enabling or a bake stands where the mesh put it (snapped out of an
  // obstacle, onto the floor), and its transform says so at once, as after a warp: a hook that
  // enables an agent or re-bakes would otherwise leave the transform somewhere else until the
  // next navigation phase.
  void PlaceTransform(NavMeshAgent& agent);

  NavWorld nav_;
  std::vector<NavMeshAgent*> agents_;  // enabled ones
  std::string lastError_;
  std::string lastWarning_;
  mutable std::vector<std::string> notes_;  // what the last collection left out
  bool dirty_ = true;
  bool failed_ = false;        // the last bake failed; wait for MarkDirty
  bool retryInPhase_ = false;  // ... or for the next phase, when it failed outside one
  bool inPhase_ = false;
  mutable std::vector<Collider*> colliders_;  // the colliders of the objects a bake walks
};

}  // namespace engine

#pragma once
// The navigation agent component. See navigation_system.hpp for the service that moves it.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/physics/kinematic_body.hpp"

namespace engine {

class NavigationSystem;

// Follows a navigation mesh. An enabled agent owns its transform's position (written in the
// navigation phase) and turns it towards its motion; disabled, it leaves the transform alone and
// starts from the transform's position when enabled again. Counts as a kinematic body for the
// colliders of its object. Fields may be changed at any time (applied at once or next phase).
// Calls on a disabled agent (one on an inactive object, or with no mesh baked) do nothing and
// read as defaults. The agent owns its position: move an enabled agent with Warp.
class NavMeshAgent : public Component, public KinematicBody {
 public:
  ~NavMeshAgent() override;

  float speed = 3.5f;
  float acceleration = 8.0f;
  float angularSpeed = 120.0f;  // degrees per second
  float stoppingDistance = 0.0f;
  float radius = 0.5f;  // counted up to the bake radius
  float height = 2.0f;
  bool updateRotation = true;
  NavAvoidance avoidance = NavAvoidance::Low;

  bool SetDestination(Vec3 target);  // plans at once; false when unreachable / no mesh
  Vec3 destination() const;          // the snapped destination; the position with no path
  float remainingDistance() const;   // 0 once arrived or with no path
  bool hasPath() const;
  Vec3 velocity() const;
  bool isStopped() const;
  void SetIsStopped(bool stopped);
  void ResetPath();
  bool Warp(Vec3 position);
  bool isOnNavMesh() const;
  NavAgentId agentId() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class NavigationSystem;
  // The service with the mesh baked and (for whatever changes the agent) this agent's fields
  // pushed; null while not enabled. A read needs no push: no field changes what it reports,
  // and scripts read every frame.
  NavWorld* Ready(bool pushFields = true) const;
  NavigationSystem* system_ = nullptr;  // set on first enable; the service outlives every object
  NavAgentId id_;
  int32_t listIndex_ = -1;
  NavAgentParams applied_;
  float writtenYaw_ = 0.0f;                       // the facing last written to (or read from) the transform
  Quat writtenRotation_{1.0f, 0.0f, 0.0f, 0.0f};  // the rotation that facing was taken from
};

}  // namespace engine

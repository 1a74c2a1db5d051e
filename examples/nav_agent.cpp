// Navigation: the mesh is baked from the scene's colliders the first time an agent needs it; an
// agent walks round a crate in its way and stops at its destination.
//
// Run: build/release/examples/example_nav_agent
#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/nav_registration.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/physics/collider.hpp"
#include "examples/example.hpp"

int main() {
  engine::RegisterNavTypes();
  engine::World world;

  engine::GameObject& floor = world.CreateObject("Floor");
  floor.navigationStatic = true;  // walkable: baked into the mesh
  floor.transform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<engine::BoxCollider>().size = {20, 1, 20};

  engine::GameObject& crate = world.CreateObject("Crate");  // not static: an obstacle
  crate.transform().SetPosition({0, 1, 0});
  crate.AddComponent<engine::BoxCollider>().size = {2, 2, 2};

  engine::GameObject& walker = world.CreateObject("Walker");
  walker.transform().SetPosition({-6, 0, 0});
  engine::NavMeshAgent& agent = walker.AddComponent<engine::NavMeshAgent>();

  const engine::Vec3 goal{6, 0, 0};
  const bool planned = agent.SetDestination(goal);  // bakes, then plans
  const float pathLength = agent.remainingDistance();
  float nearestToCrate = 100.0f;  // in the crate's own metric: inside its footprint below 1
  for (int frame = 0; frame < 800 && agent.hasPath(); ++frame) {
    world.Step();
    const engine::Vec3 p = walker.transform().position();
    nearestToCrate = std::min(nearestToCrate, std::max(std::abs(p.x), std::abs(p.z)));
  }
  const engine::Vec3 end = walker.transform().position();

  return example::Report({
      {"the mesh bakes on first use and the goal is reachable",
       planned && world.Service<engine::NavigationSystem>().lastError().empty()},
      {"the planned path goes round the crate (longer than the straight line)", pathLength > 12.0f},
      {"the agent's centre never enters the crate's footprint", nearestToCrate > 1.0f},
      {"the agent arrives at its destination", std::hypot(end.x - goal.x, end.z - goal.z) < 0.3f},
  });
}

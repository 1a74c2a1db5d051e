// 200 NavMeshAgent components crossing a salon-sized room built from collider components: one
// world frame per iteration (the navigation phase: field sync, crowd step, transform writes; and
// the physics phase for the agents' capsules), plus reading each agent's remaining distance and
// a new destination for each one that arrived. Target: at most 1 ms per frame.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/core/world.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/physics/collider.hpp"

namespace {

using namespace engine;

void Box(World& world, Vec3 center, Vec3 size, bool floor = false, float yaw = 0.0f) {
  GameObject& o = world.CreateObject(floor ? "Floor" : "Furniture");
  o.navigationStatic = floor;
  o.transform().SetPosition(center);
  o.transform().SetEulerAngles({0, yaw, 0});
  o.AddComponent<BoxCollider>().size = size;
}

// The room of the crowd benchmark, as scene objects.
void Salon(World& world) {
  Box(world, {0, -0.5f, 0}, {40, 1, 40}, true);
  Box(world, {0, 0.5f, -12}, {12, 1, 2});  // reception desk
  Box(world, {-10, 1, 0}, {2, 2, 8});      // shelves
  Box(world, {10, 1, 0}, {2, 2, 8});
  Box(world, {0, 0.5f, 4}, {4, 1, 4});                                                // wash basin block
  for (float x : {-6.0f, 0.0f, 6.0f}) Box(world, {x, 0.4f, 12}, {1.2f, 0.8f, 1.2f});  // chairs
  Box(world, {14, 1, 14}, {3, 2, 3}, false, 30.0f);
}

Vec3 RandomPoint(std::mt19937& rng) {
  std::uniform_real_distribution<float> d(-18.5f, 18.5f);
  return {d(rng), 0, d(rng)};
}

void ComponentAgents(benchmark::State& state) {
  const bool withColliders = state.range(0) != 0;
  World world;
  Salon(world);
  std::mt19937 rng(7);
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 200; ++i) {
    GameObject& o = world.CreateObject("Customer");
    o.transform().SetPosition(RandomPoint(rng));
    auto& agent = o.AddComponent<NavMeshAgent>();
    agent.radius = 0.4f;
    agent.stoppingDistance = 0.3f;
    if (withColliders) {
      auto& capsule = o.AddComponent<CapsuleCollider>();
      capsule.radius = 0.4f;
      capsule.height = 1.8f;
      capsule.center = {0, 0.9f, 0};
    }
    agents.push_back(&agent);
  }
  for (NavMeshAgent* a : agents)
    while (!a->SetDestination(RandomPoint(rng))) {
    }
  if (!world.Service<NavigationSystem>().lastError().empty()) {
    state.SkipWithError(world.Service<NavigationSystem>().lastError().c_str());
    return;
  }
  world.Step(160);  // let the crowd get moving

  int arrivals = 0;
  for (auto _ : state) {
    world.Step();
    float left = 0.0f;
    for (NavMeshAgent* a : agents) {
      left += a->remainingDistance();
      if (!a->hasPath()) {
        ++arrivals;
        while (!a->SetDestination(RandomPoint(rng))) {
        }
      }
    }
    benchmark::DoNotOptimize(left);
  }
  state.counters["arrivals/frame"] = benchmark::Counter(arrivals, benchmark::Counter::kAvgIterations);
}
BENCHMARK(ComponentAgents)->Arg(0)->Arg(1)->ArgName("colliders")->Unit(benchmark::kMillisecond);

}  // namespace

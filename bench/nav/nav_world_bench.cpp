// 200 agents crossing a salon-sized room: one frame is Update(1/80) plus reading every agent's
// remaining distance, and a new destination for each agent that arrived (so the crossing never
// settles). Target: at most 1 ms per frame.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/nav/nav_world.hpp"

namespace {

using engine::NavAgentId;
using engine::NavAgentParams;
using engine::NavAvoidance;
using engine::NavBakeInput;
using engine::NavWorld;
using engine::Vec3;

NavBakeInput Salon() {
  NavBakeInput in;
  in.AddBox({0, -0.5f, 0}, {20, 0.5f, 20});
  in.AddObstacle({0, 0.5f, -12}, {6, 0.5f, 1});  // reception desk
  in.AddObstacle({-10, 1, 0}, {1, 1, 4});        // shelves
  in.AddObstacle({10, 1, 0}, {1, 1, 4});
  in.AddObstacle({0, 0.5f, 4}, {2, 0.5f, 2});          // wash basin block
  in.AddObstacle({-6, 0.4f, 12}, {0.6f, 0.4f, 0.6f});  // chairs
  in.AddObstacle({0, 0.4f, 12}, {0.6f, 0.4f, 0.6f});
  in.AddObstacle({6, 0.4f, 12}, {0.6f, 0.4f, 0.6f});
  in.AddObstacle({14, 1, 14}, {1.5f, 1, 1.5f}, glm::angleAxis(glm::radians(30.0f), Vec3{0, 1, 0}));
  return in;
}

Vec3 RandomPoint(std::mt19937& rng) {
  std::uniform_real_distribution<float> d(-18.5f, 18.5f);
  return {d(rng), 0, d(rng)};
}

void CrowdFrame(benchmark::State& state) {
  const int agents = static_cast<int>(state.range(0));
  NavWorld nav;
  if (!nav.Bake(Salon())) {
    state.SkipWithError(nav.lastError().c_str());
    return;
  }
  std::mt19937 rng(7);
  NavAgentParams params;
  params.avoidance = static_cast<NavAvoidance>(state.range(1));
  params.stoppingDistance = 0.3f;
  std::vector<NavAgentId> ids;
  for (int i = 0; i < agents; ++i) {
    const NavAgentId id = nav.AddAgent(RandomPoint(rng), params);
    while (!nav.SetDestination(id, RandomPoint(rng))) {
    }
    ids.push_back(id);
  }
  constexpr float kDt = 1.0f / 80.0f;
  for (int i = 0; i < 160; ++i) nav.Update(kDt);  // let the crowd get moving

  int arrivals = 0;
  for (auto _ : state) {
    nav.Update(kDt);
    float left = 0.0f;
    for (NavAgentId id : ids) {
      left += nav.RemainingDistance(id);
      if (!nav.HasPath(id)) {
        ++arrivals;
        while (!nav.SetDestination(id, RandomPoint(rng))) {
        }
      }
    }
    benchmark::DoNotOptimize(left);
  }
  state.counters["arrivals/frame"] = benchmark::Counter(arrivals, benchmark::Counter::kAvgIterations);
}
// Avoidance levels: 0 none, 1 low (the default), 2 medium, 3 good, 4 high.
BENCHMARK(CrowdFrame)
    ->ArgsProduct({{200}, {0, 1, 2, 3, 4}})
    ->ArgNames({"agents", "avoidance"})
    ->Unit(benchmark::kMillisecond);

void BakeSalon(benchmark::State& state) {
  const NavBakeInput in = Salon();
  for (auto _ : state) {
    NavWorld nav;
    benchmark::DoNotOptimize(nav.Bake(in));
  }
}
BENCHMARK(BakeSalon)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

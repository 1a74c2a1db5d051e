// The four workloads the engine a team would otherwise pick was measured on, built from our
// components the way a game would use them, so that our time per frame can be set beside its
// figure. Every case runs 100 warm-up frames, then 1,000 measured frames at the fixed step of
// 1/80 s; each frame is timed on its own and the median goes to the counter `ms`. The check
// counters show that the work is the same: trigger enters and exits per frame, re-plans per
// 1,000 frames. `allocs` counts heap allocations per measured frame. bench/run-peer prints them
// beside the peer's figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/support/allocation_counter.hpp"
#include "engine/core/world.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/tween.hpp"

namespace {

using namespace engine;

constexpr int kWarmUpFrames = 100;
constexpr int kFrames = 1000;

// Times each frame; the median is what both sides report (the machines are noisy).
class FrameTimes {
 public:
  FrameTimes() { ms_.reserve(kFrames); }
  template <class F>
  void Time(F&& frame) {
    const auto a = std::chrono::steady_clock::now();
    frame();
    const auto b = std::chrono::steady_clock::now();
    ms_.push_back(std::chrono::duration<double, std::milli>(b - a).count());
  }
  double Median() {
    std::sort(ms_.begin(), ms_.end());
    return ms_.empty() ? 0.0 : ms_[ms_.size() / 2];
  }

 private:
  std::vector<double> ms_;
};

// Runs the measured frames and sets the counters every case shares.
template <class F>
void Measure(benchmark::State& state, F&& frame) {
  FrameTimes times;
  const size_t before = bench::AllocationCount();
  for (auto _ : state) times.Time(frame);
  const size_t allocations = bench::AllocationCount() - before;
  const double frames = static_cast<double>(state.iterations());
  state.counters["ms"] = times.Median();
  state.counters["allocs"] = static_cast<double>(allocations) / frames;
}

// ---- scripted components ------------------------------------------------------------------

class Accumulator : public Component {
 public:
  float value = 0.0f;
  void OnUpdate() override { value += world().time.deltaTime * 1.5f; }
};

void PeerScripted(benchmark::State& state) {
  World world;
  for (int i = 0; i < 10000; ++i) world.CreateObject("Scripted").AddComponent<Accumulator>();
  world.Step(kWarmUpFrames);
  Measure(state, [&] { world.Step(); });
}
BENCHMARK(PeerScripted)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// ---- move tweens --------------------------------------------------------------------------

// Starts linear move tweens on its targets and owns them: they die with it.
class TweenHost : public Component {
 public:
  std::vector<Transform*> targets;
  void OnStart() override {
    for (Transform* t : targets) {
      const Vec3 from = t->position();
      Tweens::Move(*t, from + Vec3(100.0f, 0.0f, 50.0f), 1000.0f).SetEase(Ease::Linear).SetLink(*this);
    }
  }
};

// range(0): 1 gives every moving object a host of its own, 0 one host for all 10,000.
void PeerTweens(benchmark::State& state) {
  const bool hostEach = state.range(0) != 0;
  World world;
  TweenHost* shared = hostEach ? nullptr : &world.CreateObject("Tweens").AddComponent<TweenHost>();
  for (int i = 0; i < 10000; ++i) {
    GameObject& o = world.CreateObject("Moving");
    o.transform().SetPosition({static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)});
    TweenHost& host = hostEach ? o.AddComponent<TweenHost>() : *shared;
    host.targets.push_back(&o.transform());
  }
  world.Step(kWarmUpFrames);
  if (world.Service<TweenSystem>().activeCount() != 10000) {
    state.SkipWithError("the tweens did not all start");
    return;
  }
  Measure(state, [&] { world.Step(); });
}
BENCHMARK(PeerTweens)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("hostEach")
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);

// ---- triggers -----------------------------------------------------------------------------

struct TriggerTally {
  int64_t enters = 0;
  int64_t exits = 0;
};

// What a zone's script does: notes who comes and goes.
class ZoneCounter : public Component {
 public:
  TriggerTally* tally = nullptr;
  void OnTriggerEnter(Collider&) override { ++tally->enters; }
  void OnTriggerExit(Collider&) override { ++tally->exits; }
};

struct Lane {
  float w;
  float phase;
};

struct Mover {
  GameObject* object;
  CharacterController* controller;  // null when moved by setting its position
  float x0;
  float z;
  int lane;
};

// range(0): 0 sets kinematic bodies' positions, 1 moves character controllers with Move.
void PeerTriggers(benchmark::State& state) {
  const bool characters = state.range(0) != 0;
  World world;
  TriggerTally tally;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      GameObject& zone = world.CreateObject("Zone");
      zone.transform().SetPosition({-27.0f + 6.0f * i, 0.0f, -27.0f + 6.0f * j});
      auto& box = zone.AddComponent<BoxCollider>();
      box.size = Vec3(3.0f);
      box.isTrigger = true;
      zone.AddComponent<ZoneCounter>().tally = &tally;
    }
  // The enters and exits follow from the 30 lanes' speeds alone (every body crosses its own
  // zone twice a swing and reaches into each neighbour once), so the count moves with the draw:
  // about 4,535 enters on average, 139 either way. This draw gives the peer's run its 4,721.
  std::mt19937 rng(81);
  std::uniform_real_distribution<float> speed(1.5f, 2.5f);
  std::uniform_real_distribution<float> phase(0.0f, 6.2831853f);
  std::vector<Lane> lanes;
  std::vector<Mover> movers;
  for (int r = 0; r < 10; ++r)
    for (int l = 0; l < 3; ++l) {
      lanes.push_back({speed(rng), phase(rng)});
      for (int k = 0; k < 10; ++k) {
        Mover m{};
        m.x0 = -27.0f + 6.0f * k;
        m.z = -27.0f + 6.0f * r + (l - 1) * 1.0f;
        m.lane = static_cast<int>(lanes.size()) - 1;
        m.object = &world.CreateObject("Body");
        m.object->transform().SetPosition({m.x0 + 5.0f * std::sin(lanes.back().phase), 0.0f, m.z});
        if (characters) {
          // A character stands upright whatever its transform's turn.
          m.controller = &m.object->AddComponent<CharacterController>();
          m.controller->radius = 0.3f;
          m.controller->height = 1.6f;
          m.controller->center = Vec3(0.0f);
        } else {
          m.object->transform().SetEulerAngles({90.0f, 0.0f, 0.0f});  // lying along z
          auto& capsule = m.object->AddComponent<CapsuleCollider>();
          capsule.radius = 0.3f;
          capsule.height = 1.6f;
          m.object->AddComponent<Rigidbody>().isKinematic = true;
        }
        movers.push_back(m);
      }
    }
  auto frame = [&] {
    // Where each body is at the time of the frame about to run.
    const float t = static_cast<float>(world.time.time) + world.fixedStep;
    for (const Mover& m : movers) {
      const Lane& lane = lanes[static_cast<size_t>(m.lane)];
      const Vec3 to{m.x0 + 5.0f * std::sin(lane.w * t + lane.phase), 0.0f, m.z};
      if (m.controller)
        m.controller->Move(to - m.object->transform().position());
      else
        m.object->transform().SetPosition(to);
    }
    world.Step();
  };
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  const TriggerTally start = tally;
  Measure(state, frame);
  const double frames = static_cast<double>(state.iterations());
  state.counters["enters"] = static_cast<double>(tally.enters - start.enters) / frames;
  state.counters["exits"] = static_cast<double>(tally.exits - start.exits) / frames;
}
BENCHMARK(PeerTriggers)->Arg(0)->Arg(1)->ArgName("move")->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// ---- navigation ---------------------------------------------------------------------------

struct Wandering {
  std::mt19937 rng{1};
  int64_t replans = 0;
  Vec3 Next() {
    std::uniform_real_distribution<float> d(-30.0f, 30.0f);
    return {d(rng), 0.0f, d(rng)};
  }
};

// A customer that walks to a random point, then to the next one.
class Wanderer : public Component {
 public:
  Wandering* plan = nullptr;
  NavMeshAgent* agent = nullptr;
  void OnUpdate() override {
    if (agent->hasPath()) return;
    ++plan->replans;
    agent->SetDestination(plan->Next());
  }
};

void StaticBox(World& world, Vec3 center, Vec3 size, bool floor) {
  GameObject& o = world.CreateObject(floor ? "Floor" : "Obstacle");
  o.navigationStatic = floor;
  o.transform().SetPosition(center);
  o.AddComponent<BoxCollider>().size = size;
}

// range(0): the agents' avoidance (0: none, as the peer follows its paths; 1: the salon's).
void PeerNavigation(benchmark::State& state) {
  const bool avoidance = state.range(0) != 0;
  World world;
  NavigationSystem& nav = world.Service<NavigationSystem>();
  nav.settings.agentRadius = 0.5f;
  // Random points inside the widest obstacle still snap to its edge.
  nav.settings.snapHalfExtents = {6.0f, 2.0f, 6.0f};
  StaticBox(world, {0, -0.5f, 0}, {60, 1, 60}, true);
  const float obstacles[6][4] = {{-15, -15, 3, 3},   {10, -12, 5, 1.5f}, {0, 0, 4, 4},
                                 {-12, 12, 1.5f, 6}, {15, 15, 3, 3},     {22, -2, 1.5f, 5}};
  for (const auto& b : obstacles) StaticBox(world, {b[0], 1, b[1]}, {2 * b[2], 2, 2 * b[3]}, false);
  Wandering plan;
  for (int i = 0; i < 200; ++i) {
    GameObject& o = world.CreateObject("Walker");
    o.transform().SetPosition(plan.Next());
    auto& agent = o.AddComponent<NavMeshAgent>();
    agent.speed = 5.0f;
    agent.acceleration = 1000.0f;  // the peer walks at its speed from the first step
    agent.angularSpeed = 720.0f;
    agent.radius = 0.5f;
    agent.stoppingDistance = 0.0f;
    agent.avoidance = avoidance ? NavAvoidance::Low : NavAvoidance::None;
    auto& walker = o.AddComponent<Wanderer>();
    walker.plan = &plan;
    walker.agent = &agent;
  }
  world.Step(kWarmUpFrames);
  if (!nav.lastError().empty()) {
    state.SkipWithError(nav.lastError().c_str());
    return;
  }
  const int64_t start = plan.replans;
  int64_t crowdSteered = 0;
  Measure(state, [&] {
    world.Step();
    crowdSteered += nav.navWorld().crowdSteeredCount();
  });
  state.counters["crowd"] = static_cast<double>(crowdSteered) / static_cast<double>(state.iterations());
  state.counters["replans"] =
      static_cast<double>(plan.replans - start) * 1000.0 / static_cast<double>(state.iterations());
  state.counters["polygons"] = nav.navWorld().polygonCount();
}
BENCHMARK(PeerNavigation)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("avoidance")
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

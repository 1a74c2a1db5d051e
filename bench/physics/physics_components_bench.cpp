// The same crowded salon through the component layer: 300 moving bodies among 100 trigger
// components, one world frame (whose only work is the physics phase: poses from transforms,
// step, trigger hooks) per iteration. Target: at most 0.5 ms per frame, no allocation.
//
//   ComponentsKinematicColliders: capsules on kinematic Rigidbodies, moved by their transforms.
//   ComponentsCharacters:         CharacterControllers, each moved by Move once a frame (a
//                                 collide-and-slide sweep each) before the frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/support/allocation_counter.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"

namespace {

using namespace engine;

constexpr int kBodies = 300;
constexpr int kTriggers = 100;
constexpr float kArea = 30.0f;

struct Lcg {
  uint32_t state = 2024;
  float Next(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
  }
};

// Counts hooks, as a game component listening to its zone would.
class ZoneCounter : public Component {
 public:
  int64_t* hooks = nullptr;
  void OnTriggerEnter(Collider&) override { ++*hooks; }
  void OnTriggerExit(Collider&) override { ++*hooks; }
};

struct Walker {
  GameObject* object;
  CharacterController* controller;
  Vec3 center;
  float radius;
  float speed;
  float phase;
};

struct ComponentSalon {
  explicit ComponentSalon(bool characters) : characters(characters) {
    Lcg rng;
    GameObject& floor = world.CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {2 * kArea + 10, 1, 2 * kArea + 10};
    for (int i = 0; i < kTriggers; ++i) {
      GameObject& zone = world.CreateObject("Zone");
      zone.transform().SetPosition({rng.Next(-kArea, kArea), 1.0f, rng.Next(-kArea, kArea)});
      zone.transform().SetEulerAngles({0, rng.Next(0.0f, 180.0f), 0});
      if (i % 2) {
        auto& s = zone.AddComponent<SphereCollider>();
        s.radius = rng.Next(0.8f, 1.5f);
        s.isTrigger = true;
      } else {
        auto& b = zone.AddComponent<BoxCollider>();
        b.size = {2 * rng.Next(0.5f, 2.0f), 2, 2 * rng.Next(0.5f, 2.0f)};
        b.isTrigger = true;
      }
      zone.AddComponent<ZoneCounter>().hooks = &hooks;
    }
    for (int i = 0; i < kBodies; ++i) {
      Walker w{};
      w.center = {rng.Next(-kArea, kArea), 0.0f, rng.Next(-kArea, kArea)};
      w.radius = rng.Next(2.0f, 8.0f);
      w.speed = rng.Next(1.5f, 3.5f) / w.radius;
      w.phase = rng.Next(0.0f, 6.28f);
      w.object = &world.CreateObject("Walker");
      w.object->transform().SetPosition(Position(w, 0.0f) + Vec3(0, 0.02f, 0));
      if (characters) {
        w.controller = &w.object->AddComponent<CharacterController>();
        w.controller->radius = 0.4f;
        w.controller->height = 1.8f;
        w.controller->center = {0, 0.9f, 0};
      } else {
        auto& capsule = w.object->AddComponent<CapsuleCollider>();
        capsule.radius = 0.4f;
        capsule.height = 1.8f;
        capsule.center = {0, 0.9f, 0};
        w.object->AddComponent<Rigidbody>().isKinematic = true;
      }
      walkers.push_back(w);
    }
    for (int i = 0; i < 10; ++i) Frame();
  }

  static Vec3 Position(const Walker& w, float time) {
    const float a = w.phase + w.speed * time;
    return w.center + Vec3(std::cos(a), 0.0f, std::sin(a)) * w.radius;
  }

  void Frame() {
    const float next = static_cast<float>(world.time.time) + world.fixedStep;
    for (Walker& w : walkers) {
      const Vec3 target = Position(w, next);
      if (characters) {
        Vec3 delta = target - w.object->transform().position();
        delta.y = -0.05f;  // a little gravity keeps it on the floor
        w.controller->Move(delta);
      } else {
        w.object->transform().SetPosition(target);
      }
    }
    world.Step();
  }

  bool characters;
  World world;
  std::vector<Walker> walkers;
  int64_t hooks = 0;
};

void Run(benchmark::State& state, bool characters) {
  ComponentSalon salon(characters);
  const int64_t before = salon.hooks;
  const size_t allocationsBefore = bench::AllocationCount();
  for (auto _ : state) salon.Frame();
  const size_t allocations = bench::AllocationCount() - allocationsBefore;
  state.counters["hooks/frame"] =
      benchmark::Counter(static_cast<double>(salon.hooks - before), benchmark::Counter::kAvgIterations);
  // Trigger deliveries included: once warm a frame allocates nothing.
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void ComponentsKinematicColliders(benchmark::State& state) { Run(state, false); }
BENCHMARK(ComponentsKinematicColliders)->Unit(benchmark::kMillisecond);

void ComponentsCharacters(benchmark::State& state) { Run(state, true); }
BENCHMARK(ComponentsCharacters)->Unit(benchmark::kMillisecond);

}  // namespace

// Per-frame cost of the physics world in a crowded salon: 300 kinematic capsules walking among
// 100 static box and sphere triggers. The target for trigger contact detection is 0.5 ms a frame.
//
//   ContactDetection: poses set, Step (no dynamic body, so no dynamics step), events out.
//   WithPlayerMove:   the same plus one MoveCharacter, which brings the 300 moved capsules into
//                     Bullet's broadphase first (what any query after the step pays once a frame).
//   WithDynamicBody:  the same plus one falling crate, so Bullet's dynamics steps every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/physics_world.hpp"

namespace {

using namespace engine;

constexpr int kCapsules = 300;
constexpr int kTriggers = 100;
constexpr float kArea = 30.0f;  // half size of the square they share
constexpr float kDt = 1.0f / 60.0f;

struct Lcg {
  uint32_t state = 2024;
  float Next(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
  }
};

struct Walker {
  ColliderId id;
  glm::vec3 center;
  float radius;
  float speed;  // radians per second around its circle
  float phase;
};

struct Salon {
  explicit Salon(bool withCrate) {
    Lcg rng;
    ColliderDesc floor;
    floor.shape = ShapeDesc::Box({kArea + 5, 0.5f, kArea + 5});
    floor.position = {0, -0.5f, 0};
    world.CreateCollider(floor);
    for (int i = 0; i < kTriggers; ++i) {
      ColliderDesc d;
      d.isTrigger = true;
      d.shape = i % 2 ? ShapeDesc::Sphere(rng.Next(0.8f, 1.5f))
                      : ShapeDesc::Box({rng.Next(0.5f, 2.0f), 1.0f, rng.Next(0.5f, 2.0f)});
      d.position = {rng.Next(-kArea, kArea), 1.0f, rng.Next(-kArea, kArea)};
      d.rotation = glm::angleAxis(rng.Next(0.0f, 3.14f), glm::vec3(0, 1, 0));
      world.CreateCollider(d);
    }
    for (int i = 0; i < kCapsules; ++i) {
      Walker w;
      w.center = {rng.Next(-kArea, kArea), 0.0f, rng.Next(-kArea, kArea)};
      w.radius = rng.Next(2.0f, 8.0f);
      w.speed = rng.Next(1.5f, 3.5f) / w.radius;  // 1.5 to 3.5 m/s
      w.phase = rng.Next(0.0f, 6.28f);
      ColliderDesc d;
      d.shape = ShapeDesc::Capsule(0.4f, 1.8f);
      d.center = {0, 0.9f, 0};
      d.body = BodyKind::Kinematic;
      d.position = Position(w, 0.0f);
      w.id = world.CreateCollider(d);
      walkers.push_back(w);
    }
    ColliderDesc player;
    player.shape = ShapeDesc::Capsule(0.5f, 2.0f);
    player.center = {0, 1, 0};
    player.body = BodyKind::Kinematic;
    player.position = {0, 0.01f, 0};
    this->player = world.CreateCollider(player);
    if (withCrate) {
      ColliderDesc crate;
      crate.shape = ShapeDesc::Box({0.3f, 0.3f, 0.3f});
      crate.body = BodyKind::Dynamic;
      crate.position = {0, 3, 0};
      world.CreateCollider(crate);
    }
    // Warm up: the first frames fill the trees and the contact lists.
    for (int i = 0; i < 10; ++i) Frame();
  }

  static glm::vec3 Position(const Walker& w, float time) {
    const float a = w.phase + w.speed * time;
    return w.center + glm::vec3(std::cos(a), 0.0f, std::sin(a)) * w.radius;
  }

  void Frame() {
    time += kDt;
    for (const Walker& w : walkers) world.SetColliderPose(w.id, Position(w, time), {1, 0, 0, 0});
    world.Step(kDt);
    events += world.triggerEvents().size();
  }

  PhysicsWorld world;
  std::vector<Walker> walkers;
  ColliderId player;
  float time = 0.0f;
  size_t events = 0;
};

void Report(benchmark::State& state, const Salon& salon, int64_t frames) {
  state.counters["events/frame"] = static_cast<double>(salon.events) / static_cast<double>(frames + 10);
}

void ContactDetection(benchmark::State& state) {
  Salon salon(false);
  int64_t frames = 0;
  for (auto _ : state) {
    salon.Frame();
    ++frames;
  }
  Report(state, salon, frames);
}
BENCHMARK(ContactDetection)->Unit(benchmark::kMillisecond);

void WithPlayerMove(benchmark::State& state) {
  Salon salon(false);
  int64_t frames = 0;
  for (auto _ : state) {
    salon.Frame();
    const float a = salon.time;
    benchmark::DoNotOptimize(
        salon.world.MoveCharacter(salon.player, glm::vec3(std::cos(a), -0.2f, std::sin(a)) * 0.05f));
    ++frames;
  }
  Report(state, salon, frames);
}
BENCHMARK(WithPlayerMove)->Unit(benchmark::kMillisecond);

void WithDynamicBody(benchmark::State& state) {
  Salon salon(true);
  int64_t frames = 0;
  for (auto _ : state) {
    salon.Frame();
    ++frames;
  }
  Report(state, salon, frames);
}
BENCHMARK(WithDynamicBody)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

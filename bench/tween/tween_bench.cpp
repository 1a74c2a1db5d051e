// 10,000 tweens advanced one frame: our move tweens on scene transforms beside tweeny's float
// tweens. Each tween is long enough never to finish while measured, so every frame does the
// full interpolation work.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <tweeny/tweeny.h>

#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"

namespace {

constexpr int kTweens = 10000;
constexpr uint16_t kTweenyDuration = 60000;  // tweeny counts durations in 16 bits

// A world with kTweens objects, each moving (default ease) towards a point of its own.
struct OurSetup {
  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
  engine::TweenSystem* tweens = nullptr;

  OurSetup() {
    tweens = &world->Service<engine::TweenSystem>();
    for (int i = 0; i < kTweens; ++i) {
      engine::GameObject& g = world->CreateObject("Bill");
      const float f = static_cast<float>(i);
      engine::Tweens::Move(g.transform(), {f, 1, -f}, 1e6f);
    }
    world->Step();  // warm: every tween has started and captured its start
  }
  void Frame() { tweens->Advance(); }
};

struct TweenySetup {
  std::vector<tweeny::tween<float>> tweens;
  int framesLeft = 0;

  TweenySetup() {
    tweens.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i)
      tweens.push_back(tweeny::from(0.0f)
                           .to(static_cast<float>(i))
                           .during(kTweenyDuration)
                           .via(tweeny::easing::quadraticOut));
    Rewind();
  }
  void Rewind() {
    for (auto& t : tweens) t.seek(0.0f, true);
    framesLeft = kTweenyDuration - 1;
  }
  // One frame: every tween steps one unit. Returns a value so the work is not optimised away.
  float Frame() {
    float sum = 0;
    for (auto& t : tweens) sum += t.step(1);
    return sum;
  }
};

void BM_OurMoveTweens(benchmark::State& state) {
  OurSetup ours;
  const size_t before = bench::AllocationCount();
  for (auto _ : state) ours.Frame();
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / frames;
  state.counters["tweens"] = kTweens;
}
BENCHMARK(BM_OurMoveTweens)->Unit(benchmark::kMillisecond);

void BM_TweenyFloatTweens(benchmark::State& state) {
  TweenySetup tweeny;
  for (auto _ : state) {
    if (tweeny.framesLeft-- == 0) {
      state.PauseTiming();
      tweeny.Rewind();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(tweeny.Frame());
  }
  state.counters["tweens"] = kTweens;
}
BENCHMARK(BM_TweenyFloatTweens)->Unit(benchmark::kMillisecond);

// Both in one loop, interleaved frame by frame so they see the same machine state; the
// counters are milliseconds per frame and ours / tweeny.
void BM_OursVersusTweeny(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  OurSetup ours;
  TweenySetup tweeny;
  double oursSeconds = 0, tweenySeconds = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    ours.Frame();
    const auto b = Clock::now();
    if (tweeny.framesLeft-- == 0) tweeny.Rewind();
    const auto c = Clock::now();
    benchmark::DoNotOptimize(tweeny.Frame());
    const auto d = Clock::now();
    oursSeconds += std::chrono::duration<double>(b - a).count();
    tweenySeconds += std::chrono::duration<double>(d - c).count();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = oursSeconds * 1e3 / frames;
  state.counters["tweeny_ms"] = tweenySeconds * 1e3 / frames;
  state.counters["ours_over_tweeny"] = tweenySeconds > 0 ? oursSeconds / tweenySeconds : 0;
}
BENCHMARK(BM_OursVersusTweeny)->Unit(benchmark::kMillisecond);

// The whole frame of a world whose only work is the 10,000 tweens, for scale.
void BM_WorldStepWithMoveTweens(benchmark::State& state) {
  OurSetup ours;
  for (auto _ : state) ours.world->Step();
}
BENCHMARK(BM_WorldStepWithMoveTweens)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

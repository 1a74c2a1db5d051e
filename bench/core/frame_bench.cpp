// One headless frame with 10,000 ticking components and 1,000 routines waiting on frames and
// timers. Allocations are counted with a replaced global operator new: once warm, a frame must
// allocate nothing.
#include <benchmark/benchmark.h>

#include <atomic>

#include "engine/core/world.hpp"

#include "bench/support/allocation_counter.hpp"

namespace {

struct Ticker : engine::Component {
  float accumulated = 0;
  void OnUpdate() override { accumulated += world().time.deltaTime; }
};

struct Waiter : engine::Component {
  int wakes = 0;
  engine::Routine Frames() {
    for (;;) {
      co_await engine::NextFrame{};
      ++wakes;
    }
  }
  engine::Routine Timers(double seconds) {
    for (;;) {
      co_await engine::WaitForSeconds{seconds};
      ++wakes;
    }
  }
};

void BM_HeadlessFrame(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < 10000; ++i) world.CreateObject("Ticker").AddComponent<Ticker>();
  for (int i = 0; i < 1000; ++i) {
    auto& w = world.CreateObject("Waiter").AddComponent<Waiter>();
    if (i % 2)
      w.StartRoutine(w.Frames());
    else
      w.StartRoutine(w.Timers(0.05 + 0.001 * (i % 50)));
  }
  world.Step(200);  // warm up: starts, vectors at their working sizes
  const long before = static_cast<long>(bench::AllocationCount());
  long frames = 0;
  for (auto _ : state) {
    world.Step();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(static_cast<long>(bench::AllocationCount()) - before) / static_cast<double>(frames));
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

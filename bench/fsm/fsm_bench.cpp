// Cost of one frame of a state machine (Tick plus Execute) and proof that it allocates nothing.
//
// Global operator new is replaced by a counting one (allocation_counter.cpp); every benchmark
// fails if its timed loop allocates, and reports allocations per iteration as a counter.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <optional>
#include <vector>

#include "bench/support/allocation_counter.hpp"
#include "game/core/fsm/finite_state_machine.hpp"

namespace {

using game::FiniteStateMachine;
using game::FsmState;

void ReportAllocations(benchmark::State& state, std::size_t before) {
  const std::size_t allocations = bench::AllocationCount() - before;
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
  if (allocations != 0) state.SkipWithError("Tick + Execute allocated");
}

// A customer-like machine: idle, walking, waiting. Each frame mostly runs an update action and
// now and then moves on, so the walk, the switch and the queue all take part.
struct Walker {
  int frame = 0;
  int work = 0;
  FsmState idle{nullptr, [this] { ++work; }};
  FsmState walking{[this] { work += 2; }, [this] { ++work; }, [this] { work += 3; }};
  FsmState waiting{[this] { work += 4; }, [this] { ++work; }};
  std::optional<FiniteStateMachine> fsm;

  Walker() {
    idle.When([this] { return frame % 8 == 0; }, &walking, [this] { ++work; });
    walking.When([this] { return frame % 8 == 3; }, &waiting)
        .When([this] { return frame % 8 == 4; }, nullptr, [this] { work += 5; });
    waiting.When([this] { return frame % 8 == 6; }, &idle);
    fsm.emplace(&idle);
  }
};

void BM_TickExecute_Walker(benchmark::State& state) {
  Walker walker;
  walker.fsm->Execute(walker.fsm->Tick());
  const std::size_t before = bench::AllocationCount();
  for (auto _ : state) {
    ++walker.frame;
    walker.fsm->Execute(walker.fsm->Tick());
  }
  ReportAllocations(state, before);
  benchmark::DoNotOptimize(walker.work);
}
BENCHMARK(BM_TickExecute_Walker);

// Worst steady case: a transition fires every frame, queuing exit, action and entry.
void BM_TickExecute_SwitchEveryFrame(benchmark::State& state) {
  int work = 0;
  FsmState a{[&] { ++work; }, nullptr, [&] { ++work; }};
  FsmState b{[&] { ++work; }, nullptr, [&] { ++work; }};
  a.When(nullptr, &b, [&] { ++work; });
  b.When(nullptr, &a, [&] { ++work; });
  FiniteStateMachine fsm(&a);
  const std::size_t before = bench::AllocationCount();
  for (auto _ : state) fsm.Execute(fsm.Tick());
  ReportAllocations(state, before);
  benchmark::DoNotOptimize(work);
}
BENCHMARK(BM_TickExecute_SwitchEveryFrame);

// A state with many false conditions before the update: the cost of the walk itself.
void BM_TickExecute_EightFalseConditions(benchmark::State& state) {
  int work = 0;
  bool never = false;
  FsmState a{nullptr, [&] { ++work; }};
  FsmState b;
  for (int i = 0; i < 8; ++i) a.When([&] { return never; }, &b);
  FiniteStateMachine fsm(&a);
  const std::size_t before = bench::AllocationCount();
  for (auto _ : state) fsm.Execute(fsm.Tick());
  ReportAllocations(state, before);
  benchmark::DoNotOptimize(work);
}
BENCHMARK(BM_TickExecute_EightFalseConditions);

}  // namespace

int main(int argc, char** argv) {
  // A zero count proves nothing unless the counter sees allocations at all.
  const std::size_t before = bench::AllocationCount();
  auto* probe = new std::vector<int>(64);
  benchmark::DoNotOptimize(probe);
  delete probe;
  if (bench::AllocationCount() == before) {
    std::fprintf(stderr, "bench_fsm: the replaced operator new is not in use\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// One headless frame with 10,000 ticking components and 1,000 routines waiting on frames, timers
// and conditions (until and while), one of them restarted many times before the measure; a key
// held (fed by the platform and by a script, as both happen in play) and trigger traffic:
// kinematic bodies moving through a few trigger zones, entering and leaving them every few frames.
// Allocations are counted with a replaced global operator new: once warm, a frame must allocate nothing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

#include "bench/support/allocation_counter.hpp"

namespace {

struct Ticker : engine::Component {
  float accumulated = 0;
  void OnUpdate() override { accumulated += world().time.deltaTime; }
};

struct Waiter : engine::Component {
  int wakes = 0;
  bool open = true;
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
  engine::Routine UntilClosed() {
    for (;;) {
      co_await engine::WaitWhile{[this] { return open; }};
      ++wakes;
    }
  }
  engine::Routine WhileOpen() {
    for (;;) {
      co_await engine::WaitUntil{[this] { return open; }};
      ++wakes;
    }
  }
};

// Reads the held key every frame, as the player's movement does.
struct KeyReader : engine::Component {
  engine::Input* input = nullptr;
  int held = 0;
  void OnUpdate() override {
    if (input->KeyHeld("W") && input->MovementAxes().y > 0) ++held;
  }
};

// Slides its object back and forth along x through the trigger zones.
struct Shuttle : engine::Component {
  float phase = 0;
  void OnUpdate() override {
    const float t = static_cast<float>(world().time.time);
    Vec3 p = transform().position();
    p.x = 6.0f * std::sin(2.0f * t + phase);
    transform().SetPosition(p);
  }
  using Vec3 = engine::Vec3;
};

struct Zone : engine::Component {
  int64_t* hooks = nullptr;
  void OnTriggerEnter(engine::Collider&) override { ++*hooks; }
  void OnTriggerExit(engine::Collider&) override { ++*hooks; }
};

void BM_HeadlessFrame(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < 10000; ++i) world.CreateObject("Ticker").AddComponent<Ticker>();
  Waiter* restarted = nullptr;
  Waiter* flipper = nullptr;  // its gate opens and closes every frame
  engine::RoutineHandle restartedHandle;
  for (int i = 0; i < 1000; ++i) {
    auto& w = world.CreateObject("Waiter").AddComponent<Waiter>();
    if (i == 500) {
      restarted = &w;
      restartedHandle = w.StartRoutine(w.WhileOpen());
    } else if (i == 501) {
      w.StartRoutine(w.WhileOpen());
    } else if (i == 502) {
      flipper = &w;
      w.StartRoutine(w.UntilClosed());
    } else if (i % 2) {
      w.StartRoutine(w.Frames());
    } else {
      w.StartRoutine(w.Timers(0.05 + 0.001 * (i % 50)));
    }
  }
  // A cooldown ring restarts its routine this way; the run order must not keep the old entries.
  for (int i = 0; i < 100; ++i) {
    restarted->StopRoutine(restartedHandle);
    restartedHandle = restarted->StartRoutine(restarted->WhileOpen());
  }

  auto& input = world.Service<engine::Input>();
  engine::RawInput raw;
  raw.keysHeld = {"W", "Shift"};
  input.HoldKey("Space");
  world.CreateObject("Player").AddComponent<KeyReader>().input = &input;

  // The argument turns the trigger traffic off, to tell the physics' share of the allocations
  // from the rest of the frame's.
  const bool triggers = state.range(0) != 0;
  int64_t triggerHooks = 0;
  for (int i = 0; i < (triggers ? 4 : 0); ++i) {
    engine::GameObject& zone = world.CreateObject("Zone");
    zone.transform().SetPosition({-4.5f + 3.0f * static_cast<float>(i), 1.0f, 0.0f});
    auto& box = zone.AddComponent<engine::BoxCollider>();
    box.size = {1.0f, 2.0f, 4.0f};
    box.isTrigger = true;
    zone.AddComponent<Zone>().hooks = &triggerHooks;
  }
  for (int i = 0; i < 8; ++i) {
    engine::GameObject& body = world.CreateObject("Body");
    body.transform().SetPosition({0.0f, 1.0f, -1.5f + 0.4f * static_cast<float>(i)});
    body.AddComponent<engine::SphereCollider>().radius = 0.2f;
    body.AddComponent<engine::Rigidbody>().isKinematic = true;
    body.AddComponent<Shuttle>().phase = 0.7f * static_cast<float>(i);
  }

  auto frame = [&] {
    flipper->open = !flipper->open;
    input.Feed(raw);  // the window loop feeds every frame
    world.Step();
  };
  for (int i = 0; i < 200; ++i) frame();  // warm up: starts, vectors at their working sizes
  const int restartedBefore = restarted->wakes;
  const int64_t hooksBefore = triggerHooks;
  const long before = static_cast<long>(bench::AllocationCount());
  long frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  const long allocations = static_cast<long>(bench::AllocationCount()) - before;
  const double n = static_cast<double>(frames);
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) / n);
  state.counters["trigger_hooks_per_frame"] =
      benchmark::Counter(static_cast<double>(triggerHooks - hooksBefore) / n);
  // One: a routine restarted a hundred times resumes once per frame.
  state.counters["restarted_wakes_per_frame"] =
      benchmark::Counter(static_cast<double>(restarted->wakes - restartedBefore) / n);
}
BENCHMARK(BM_HeadlessFrame)->ArgName("triggers")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A scene swap frees every object of the old scene at once; the cost per object must stay flat
// as the scene grows (compare the time per object across the sizes).
void BM_UnloadScene(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      engine::World world;
      for (int i = 0; i < objects / 10; ++i) {
        engine::GameObject& root = world.CreateObject("Root");
        for (int k = 0; k < 9; ++k) world.CreateObject("Child", &root.transform()).AddComponent<Ticker>();
        root.AddComponent<Ticker>();
      }
      world.Step();
      state.ResumeTiming();
      world.UnloadScene();
      world.ProcessDestroys();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["ns_per_object"] =
      benchmark::Counter(static_cast<double>(objects),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnloadScene)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

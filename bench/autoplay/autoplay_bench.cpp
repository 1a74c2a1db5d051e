// One headless frame of the shipped salon at minute 10 of autoplay: the bot plays ten simulated
// minutes first (customers served, sites paid, levels bought), then each iteration is one world
// frame with the bot deciding and steering in it, as in `salon --headless --autoplay`.
// Target: at most 0.5 ms median per frame and no heap allocation per frame once warm.
//
// The same at minute 30, with customers coming for ever: at least 40 customers in the scene (the
// flow's own, topped up with customers walking up and down the yard), target at most 0.25 ms and
// no allocation a frame over a window that holds autosave frames (`saves_in_window`). And the
// cost of one more customer: the minute-30 frame with 20 to 200 customers walking; the slope
// between the ends is the cost of one customer. Beside them, what turning the minute-10 salon
// into the picture's data costs the window each frame.
#include <benchmark/benchmark.h>
#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/allocation_counter.hpp"
#include "engine/app/frame_builder.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store_service.hpp"
#include "game/autoplay/autoplay_bot.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/register_game_types.hpp"
#include "game/salon/ai.hpp"

namespace {

struct Run {
  std::string folder;
  std::unique_ptr<engine::KeyValueStore> store;
  std::unique_ptr<engine::World> world;
  bool ok = false;

  explicit Run(bool withBot = true) {
    engine::AssetDatabase::SetRoot(SALON_ASSETS);
    game::RegisterGameTypes();
    std::string pattern = (std::filesystem::temp_directory_path() / "salon-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder = pattern;
    std::string message;
    store = engine::KeyValueStore::Open(folder + "/save.db", &message);
    if (!store) return;
    world = std::make_unique<engine::World>();
    world->Service<engine::StoreService>().SetStore(store.get());
    world->Service<engine::Input>();
    if (withBot) world->Service<game::AutoplayBot>();
    auto& scenes = world->Service<engine::SceneManager>();
    std::string error;
    ok = scenes.LoadBuildList(&error) && scenes.LoadScene("salon", &error);
  }
  ~Run() {
    world.reset();
    store.reset();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
};

// Ten simulated minutes in, then one frame at a time, counting the heap allocations per frame.
void MeasureMinuteTen(benchmark::State& state, bool withBot) {
  Run run(withBot);
  if (!run.ok) {
    state.SkipWithError("the salon scene did not load");
    return;
  }
  engine::World& world = *run.world;
  world.Advance(600.0);
  const size_t before = bench::AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    world.Step();
    ++frames;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames));
}

void BM_SalonFrameAtMinuteTenOfAutoplay(benchmark::State& state) { MeasureMinuteTen(state, true); }
// The same minute of the salon with nobody playing, to tell the bot's share from the scene's.
void BM_SalonFrameAtMinuteTenUnplayed(benchmark::State& state) { MeasureMinuteTen(state, false); }
BENCHMARK(BM_SalonFrameAtMinuteTenUnplayed)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_SalonFrameAtMinuteTenOfAutoplay)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What the window pays on top of the world's frame to turn the salon into a picture's data, at
// minute 10 of autoplay: every shape with its body's pose and its drawn-only offsets, the
// particles, the UI. Heap allocations per built frame are counted too.
void BM_SalonFrameBuilderAtMinuteTen(benchmark::State& state) {
  Run run;
  if (!run.ok) {
    state.SkipWithError("the salon scene did not load");
    return;
  }
  engine::World& world = *run.world;
  world.Advance(600.0);
  engine::RenderFrame frame;
  engine::BuildRenderFrame(world, {1280, 720}, frame);
  const size_t before = bench::AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    engine::BuildRenderFrame(world, {1280, 720}, frame);
    benchmark::DoNotOptimize(frame.meshes.data());
    ++frames;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames));
  state.counters["meshes"] = static_cast<double>(frame.meshes.size());
}
BENCHMARK(BM_SalonFrameBuilderAtMinuteTen)->Unit(benchmark::kMicrosecond);

// Customers walking up and down the yard, clear of the desks' lines and the stations' mats: each
// turns round at its end of the walk. They cannot be picked up, so the bot leaves them alone.
struct Walkers {
  struct One {
    engine::Ref<engine::NavMeshAgent> agent;
    bool east = true;
  };
  std::vector<One> walking;
  static constexpr float kWest = 14.0f, kEast = 32.0f;

  static engine::Vec3 End(bool east, size_t i) {
    return {east ? kEast : kWest, 0.0f, 0.4f + 0.5f * static_cast<float>(i % 6)};
  }
  void Add(engine::World& world, int n) {
    for (int i = 0; i < n; ++i) {
      engine::GameObject* o = engine::InstantiatePrefab(world, "Customer", nullptr);
      if (!o) return;
      const size_t k = walking.size();
      o->transform().SetPosition(
          {kWest + 0.9f * static_cast<float>(k % 20), 0.0f, 0.4f + 0.5f * static_cast<float>(k % 6)});
      if (auto* p = o->GetComponent<game::PickupableAi>()) p->canBePickedUp = false;
      auto* agent = o->GetComponent<engine::NavMeshAgent>();
      walking.push_back({engine::Ref<engine::NavMeshAgent>(agent), (k % 2) == 0});
    }
    world.Step(2);
    for (size_t i = 0; i < walking.size(); ++i)
      if (auto* a = walking[i].agent.Get()) a->SetDestination(End(walking[i].east, i));
  }
  void Turn() {
    for (size_t i = 0; i < walking.size(); ++i) {
      One& w = walking[i];
      engine::NavMeshAgent* a = w.agent.Get();
      if (!a || a->remainingDistance() > 0.5f) continue;
      w.east = !w.east;
      a->SetDestination(End(w.east, i));
    }
  }
};

int ActiveCustomers(engine::World& world, std::vector<game::AI*>& scratch) {
  scratch.clear();
  world.FindAll(scratch);
  return static_cast<int>(scratch.size());
}

// Thirty simulated minutes in, `customers` customers walking about at least (the flow's own first),
// then one frame at a time.
void MeasureMinuteThirty(benchmark::State& state, int customers) {
  Run run;
  if (!run.ok) {
    state.SkipWithError("the salon scene did not load");
    return;
  }
  engine::World& world = *run.world;
  world.Advance(1800.0);
  std::vector<game::AI*> scratch;
  scratch.reserve(1024);  // counted in the window: kept, so the count allocates nothing
  const int own = ActiveCustomers(world, scratch);
  Walkers walkers;
  walkers.walking.reserve(static_cast<size_t>(customers));
  walkers.Add(world, std::max(0, customers - own));
  world.Advance(5.0);  // the walkers under way, their paths planned
  const uint64_t commitsBefore = run.store->commitCount();
  const size_t before = bench::AllocationCount();
  long frames = 0;
  int fewest = ActiveCustomers(world, scratch);
  for (auto _ : state) {
    walkers.Turn();
    world.Step();
    if (++frames % 64 == 0) fewest = std::min(fewest, ActiveCustomers(world, scratch));
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames));
  state.counters["customers"] = ActiveCustomers(world, scratch);
  // Served customers leave while the window runs; the flow brings others.
  state.counters["fewest_customers"] = fewest;
  state.counters["flow_customers"] = own;
  // Every store commit of the window is a save (the autosave every 10 s, milestones): the
  // allocation figure holds for saving frames too only if there were some.
  state.counters["saves_in_window"] = static_cast<double>(run.store->commitCount() - commitsBefore);
}

// Topped up past 40, so that at least 40 are in the scene in every frame measured, as customers
// served in the window leave before the flow's next arrive.
void BM_SalonFrameAtMinuteThirtyOfAutoplay(benchmark::State& state) { MeasureMinuteThirty(state, 44); }
BENCHMARK(BM_SalonFrameAtMinuteThirtyOfAutoplay)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_SalonFrameByCustomers(benchmark::State& state) {
  MeasureMinuteThirty(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_SalonFrameByCustomers)->Unit(benchmark::kMicrosecond)->Arg(20)->Arg(50)->Arg(100)->Arg(200);

}  // namespace
BENCHMARK_MAIN();

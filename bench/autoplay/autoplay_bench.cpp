// One headless frame of the shipped salon at minute 10 of autoplay: the bot plays ten simulated
// minutes first (customers served, sites paid, levels bought), then each iteration is one world
// frame with the bot deciding and steering in it, as in `salon --headless --autoplay`.
// Target: at most 0.5 ms median per frame and no heap allocation per frame once warm.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/allocation_counter.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store_service.hpp"
#include "game/autoplay/autoplay_bot.hpp"
#include "game/register_game_types.hpp"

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

}  // namespace
BENCHMARK_MAIN();

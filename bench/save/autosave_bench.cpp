// What a save costs on the shipped salon with a real store file (WAL, synchronous=NORMAL):
// every saveable of the scene written into the store, then the one commit of the frame.
// Target: a frame that saves is late by at most 1 ms against one that does not, at the salon's
// size. The save runs on the frame (the values are read where they are, and the commit is one
// small WAL append with no fsync), so the cheapness is what keeps it off the frame's budget;
// `max_ms` is the slowest save seen, WAL checkpoints included.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/support/allocation_counter.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store_service.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/money/resource_manager.hpp"
#include "game/register_game_types.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The shipped salon, played a few seconds, saving into a store in a temporary folder.
struct SavedSalon {
  SavedSalon() {
    std::string pattern = (std::filesystem::temp_directory_path() / "salon-save-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    store = engine::KeyValueStore::Open(folder + "/save.db");
    if (!store) throw std::runtime_error("cannot open the store");
    engine::AssetDatabase::SetRoot(SALON_ASSETS);
    game::RegisterGameTypes();
    world = std::make_unique<engine::World>();
    world->Service<engine::StoreService>().SetStore(store.get());
    auto& scenes = world->Service<engine::SceneManager>();
    std::string error;
    if (!scenes.LoadBuildList(&error) || !scenes.LoadScene("salon", &error)) throw std::runtime_error(error);
    world->Advance(3.0);
    handler = world->FindFirst<game::SaveLoadHandler>();
    if (!handler) throw std::runtime_error("the salon has no SaveLoadHandler");
    handler->autosaveInterval = 0;  // the benchmark decides when it saves
    bank = game::ResourceManager::Instance();
  }
  ~SavedSalon() {
    world.reset();
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // A new balance each time, so every save writes a changed value.
  void Touch() { bank->stats.money += 1; }

  std::string folder;
  std::unique_ptr<engine::KeyValueStore> store;
  std::unique_ptr<engine::World> world;
  game::SaveLoadHandler* handler = nullptr;
  game::ResourceManager* bank = nullptr;
};

// The slowest iteration, and how many of them went past the 1 ms a save may cost a frame.
struct Slowest {
  double max = 0;
  long over = 0;
  void Add(double seconds) {
    max = std::max(max, seconds);
    if (seconds > 0.001) ++over;
  }
  void Report(benchmark::State& state) const {
    state.counters["max_ms"] = max * 1000.0;
    state.counters["over_1ms"] = static_cast<double>(over);
  }
};

// The save alone: every saveable's values into the store, then the commit.
void BM_SalonSaveAndCommit(benchmark::State& state) {
  SavedSalon s;
  Slowest slowest;
  // The first save makes the keys, snapshots and store slots that every later one reuses.
  s.handler->SaveAll();
  s.store->Commit();
  const size_t allocations = bench::AllocationCount();
  for (auto _ : state) {
    s.Touch();
    const auto start = Clock::now();
    s.handler->SaveAll();
    s.store->Commit();
    slowest.Add(std::chrono::duration<double>(Clock::now() - start).count());
  }
  // Target 0: heap allocations of our code per save (SQLite's own, made with malloc, not counted).
  state.counters["allocs_per_save"] =
      static_cast<double>(bench::AllocationCount() - allocations) / static_cast<double>(state.iterations());
  state.counters["saveables"] = static_cast<double>(s.handler->objectsToSave.size());
  // The write-ahead log stays bounded: the background checkpoints keep up with the saves.
  std::error_code ec;
  state.counters["wal_kb"] =
      static_cast<double>(std::filesystem::file_size(s.folder + "/save.db-wal", ec)) / 1024.0;
  state.counters["saves"] = static_cast<double>(state.iterations());
  slowest.Report(state);
}
BENCHMARK(BM_SalonSaveAndCommit)->Unit(benchmark::kMicrosecond);

// A whole salon frame, and the same frame asked to save (a milestone's frame): the difference
// is how late a save makes a frame.
void BM_SalonFrame(benchmark::State& state) {
  SavedSalon s;
  const bool saves = state.range(0) != 0;
  Slowest slowest;
  for (auto _ : state) {
    s.Touch();
    if (saves) game::SaveLoadHandler::SaveSoon();
    const auto start = Clock::now();
    s.world->Step();
    slowest.Add(std::chrono::duration<double>(Clock::now() - start).count());
  }
  slowest.Report(state);
}
BENCHMARK(BM_SalonFrame)->Arg(0)->Arg(1)->ArgName("saves")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

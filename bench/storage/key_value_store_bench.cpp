// Costs of the store as the engine uses it: one Commit() per frame, most of them empty.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/storage/key_value_store.hpp"

namespace {

class BenchStore {
 public:
  BenchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "salon-storage-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    store = engine::KeyValueStore::Open(folder + "/save.db");
    if (!store) throw std::runtime_error("cannot open the store");
  }
  ~BenchStore() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string folder;
  std::unique_ptr<engine::KeyValueStore> store;
};

std::vector<std::string> Keys(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back("intkey" + std::to_string(i));
  return keys;
}

// A frame that saves: 1000 writes over 100 keys, then the commit that writes them.
void BM_Commit1000UpsertsOf100Keys(benchmark::State& state) {
  BenchStore b;
  const std::vector<std::string> keys = Keys(100);
  int value = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) b.store->SetInt(keys[static_cast<size_t>(i % 100)], value++);
    if (!b.store->Commit()) state.SkipWithError("commit failed");
  }
}
BENCHMARK(BM_Commit1000UpsertsOf100Keys)->Unit(benchmark::kMillisecond);

// Every other frame: nothing pending.
void BM_EmptyCommit(benchmark::State& state) {
  BenchStore b;
  b.store->SetInt("x", 1);
  b.store->Commit();
  for (auto _ : state) benchmark::DoNotOptimize(b.store->Commit());
}
BENCHMARK(BM_EmptyCommit);

// A load at start reads committed values through the file.
void BM_GetIntCommitted(benchmark::State& state) {
  BenchStore b;
  const std::vector<std::string> keys = Keys(100);
  for (size_t i = 0; i < keys.size(); ++i) b.store->SetInt(keys[i], static_cast<int>(i));
  b.store->Commit();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(b.store->GetInt(keys[i++ % keys.size()], -1));
}
BENCHMARK(BM_GetIntCommitted);

}  // namespace

BENCHMARK_MAIN();

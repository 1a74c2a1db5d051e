// Storage: a key-value store in one SQLite file. Writes are seen at once and reach the file in
// one transaction when the world commits at the end of each frame; reopening reads them back.
//
// Run: build/release/examples/example_storage_store
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/world.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store_service.hpp"
#include "examples/example.hpp"

int main() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("salon_example_storage_" + std::to_string(getpid()));
  fs::remove_all(folder);
  const std::string file = (folder / "save.db").string();

  bool pendingBeforeFrame = false, committedByFrame = false;
  {
    std::string error;
    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::Open(file, &error);
    if (!store) return example::Report({{error.c_str(), false}});
    engine::World world;
    world.Service<engine::StoreService>().SetStore(store.get());
    store->SetInt("coins", 120);
    store->SetString("name", "Ada");
    pendingBeforeFrame = store->hasPendingChanges() && store->GetInt("coins") == 120;
    world.Step();
    committedByFrame = !store->hasPendingChanges();
    store->SetFloat("volume", 0.25f);  // left pending: the store commits it as it closes
  }
  std::unique_ptr<engine::KeyValueStore> reopened = engine::KeyValueStore::Open(file);
  const bool readBack = reopened && reopened->GetInt("coins") == 120 &&
                        reopened->GetString("name") == "Ada" && reopened->GetFloat("volume") == 0.25f;
  const bool defaultForAbsent = reopened && reopened->GetInt("gems", -1) == -1;
  reopened.reset();
  fs::remove_all(folder);

  return example::Report({
      {"a write is read back at once, before any commit", pendingBeforeFrame},
      {"the end of the frame commits it", committedByFrame},
      {"a reopened store holds every value, the last one committed on close", readBack},
      {"an absent key reads as the default asked for", defaultForAbsent},
  });
}

/*
 * Gives tests a world backed by a key-value store, either the caller's or one opened in a
 * temporary folder. Types are registered first, then the store is settled, then the world is
 * created and pointed at it. A caller's store is only committed at the end, so the next world can
 * reuse it.
 */
#include "tests/support/test_world.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/storage/store_service.hpp"
#include "game/register_game_types.hpp"

namespace testing_support {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "salon-test-XXXXXX").string();
  // Replaces the X's in place, so pattern then holds the real folder name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string AssetsFolder() {
  if (const char* env = std::getenv("SALON_ASSETS"); env && *env) return env;
  return SALON_SOURCE_DIR "/assets";
}

void RegisterAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::AssetDatabase::SetRoot(AssetsFolder());
  game::RegisterGameTypes();
}

TestWorld::TestWorld(engine::KeyValueStore* store) {
  RegisterAllTypes();
  if (!store) {
    folder_ = std::make_unique<TempFolder>();
    std::string message;
    ownedStore_ = engine::KeyValueStore::Open(folder_->File("save.db"), &message);
    if (!ownedStore_) throw std::runtime_error("cannot open a test store: " + message);
    store = ownedStore_.get();
  }
  store_ = store;
  world_ = std::make_unique<engine::World>();
  world_->Service<engine::StoreService>().SetStore(store_);
}

TestWorld::~TestWorld() {
  // Destroyed before the commit, so that anything written to the store during teardown is
  // included.
  world_.reset();
  if (store_) store_->Commit();
}

void TestWorld::LoadScene(const std::string& json) {
  std::string error;
  const auto r = engine::LoadSceneText(*world_, json, "test-scene.json", /*place=*/true, &error);
  // A failure returns from this function only; the calling test carries on.
  ASSERT_TRUE(r.has_value()) << error;
}

}  // namespace testing_support

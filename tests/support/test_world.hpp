#pragma once
// A headless world for tests: the fixed step, a temporary store that can outlive the world (two
// worlds in a row share it, like two runs of the game), and the game's types registered.
#include <memory>
#include <string>

#include "engine/core/world.hpp"
#include "engine/storage/key_value_store.hpp"

namespace testing_support {

// A temporary folder removed at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Registers every engine and game type once per process.
void RegisterAllTypes();
// The repository's assets folder.
std::string AssetsFolder();

class TestWorld {
 public:
  // `store` may be shared between worlds; null opens a fresh one in a temporary folder.
  explicit TestWorld(engine::KeyValueStore* store = nullptr);
  ~TestWorld();

  engine::World& world() { return *world_; }
  engine::World* operator->() { return world_.get(); }
  engine::KeyValueStore& store() { return *store_; }

  void Step(int frames = 1) { world_->Step(frames); }
  void Advance(double seconds) { world_->Advance(seconds); }
  // Loads a scene from JSON text; fails the test with the loader's message.
  void LoadScene(const std::string& json);

 private:
  std::unique_ptr<TempFolder> folder_;
  std::unique_ptr<engine::KeyValueStore> ownedStore_;
  engine::KeyValueStore* store_ = nullptr;
  std::unique_ptr<engine::World> world_;
};

}  // namespace testing_support

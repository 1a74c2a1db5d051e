#pragma once
// The world's persistent store: whoever opened it (the app, a test) hands it over, and the world
// commits the frame's writes in one transaction at the end of every frame.
#include "engine/core/world.hpp"
#include "engine/storage/key_value_store.hpp"

namespace engine {

class StoreService : public WorldService {
 public:
  explicit StoreService(World& world) : WorldService(world) {}
  uint32_t Phases() const override { return PhaseBit(FramePhase::EndOfFrame); }
  // First: commits what the frame's hooks wrote; later end-of-frame writes go in the next commit.
  int Order() const override { return -20; }
  // A commit that failed (a full disk, a lock) is tried again a second later, not every frame:
  // the store keeps the newest values meanwhile and has said once what went wrong.
  void OnPhase(FramePhase) override {
    if (!store_ || !store_->hasPendingChanges()) return;
    const double now = world().time.realtimeSinceStartup;
    if (now < retryAt_) return;
    retryAt_ = store_->Commit() ? 0.0 : now + kRetrySeconds;
  }
  static constexpr double kRetrySeconds = 1.0;
  void SetStore(KeyValueStore* store) { store_ = store; }
  KeyValueStore* store() const { return store_; }

 private:
  KeyValueStore* store_ = nullptr;
  double retryAt_ = 0;
};

// The store of the current world, or null when none is attached (the game then runs unsaved).
inline KeyValueStore* CurrentStore() {
  World* w = World::Current();
  if (!w) return nullptr;
  auto* s = w->FindService<StoreService>();
  return s ? s->store() : nullptr;
}

}  // namespace engine

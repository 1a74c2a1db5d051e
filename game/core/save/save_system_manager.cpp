#include "game/core/save/save_system_manager.hpp"

#include "engine/storage/store_service.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/core/save/saveable.hpp"

namespace game {

namespace {
// The store writes go to: none without one, and none once it was cleared under the running scene.
engine::KeyValueStore* WritableStore() {
  engine::World* w = engine::World::Current();
  if (!w || SaveLoadHandler::WritingStopped(*w)) return nullptr;
  return engine::CurrentStore();
}
}  // namespace

// With no store attached (a scene played without saving) values fall back to their defaults.
void SaveSystemManager::SaveInt(const std::string& key, int value) {
  if (capture_) {
    capture_->values.push_back({key, SaveSnapshot::Slot::Int, value, 0.0f, {}});
  } else if (auto* s = WritableStore()) {
    s->SetInt(key, value);
  }
}
void SaveSystemManager::SaveFloat(const std::string& key, float value) {
  if (capture_) {
    capture_->values.push_back({key, SaveSnapshot::Slot::Float, 0, value, {}});
  } else if (auto* s = WritableStore()) {
    s->SetFloat(key, value);
  }
}
void SaveSystemManager::SaveString(const std::string& key, const std::string& value) {
  if (capture_) {
    capture_->values.push_back({key, SaveSnapshot::Slot::String, 0, 0.0f, value});
  } else if (auto* s = WritableStore()) {
    s->SetString(key, value);
  }
}

SaveSnapshot SaveSystemManager::Capture(ISaveable& saveable) {
  SaveSnapshot snapshot;
  SaveSnapshot* outer = capture_;  // a Save that saves another saveable nests
  capture_ = &snapshot;
  saveable.Save();
  capture_ = outer;
  return snapshot;
}

void SaveSystemManager::Write(const SaveSnapshot& snapshot) {
  if (!saveSystemEnabled) return;
  for (const SaveSnapshot::Value& v : snapshot.values) {
    switch (v.slot) {
      case SaveSnapshot::Slot::Int:
        SaveInt(v.key, v.i);
        break;
      case SaveSnapshot::Slot::Float:
        SaveFloat(v.key, v.f);
        break;
      case SaveSnapshot::Slot::String:
        SaveString(v.key, v.s);
        break;
    }
  }
}
int SaveSystemManager::LoadInt(const std::string& key, int defaultValue) {
  auto* s = engine::CurrentStore();
  return s ? s->GetInt(key, defaultValue) : defaultValue;
}
float SaveSystemManager::LoadFloat(const std::string& key, float defaultValue) {
  auto* s = engine::CurrentStore();
  return s ? s->GetFloat(key, defaultValue) : defaultValue;
}
std::string SaveSystemManager::LoadString(const std::string& key, const std::string& defaultValue) {
  auto* s = engine::CurrentStore();
  return s ? s->GetString(key, defaultValue) : defaultValue;
}
// Whole: the running game keeps its values in memory, and writing any of them back (a save, the
// tutorial's end, a level bought) would bring part of the old game back into the cleared store.
void SaveSystemManager::ClearAllData() {
  if (auto* s = engine::CurrentStore()) s->DeleteAll();
  if (engine::World* w = engine::World::Current()) SaveLoadHandler::StopWritingUntilNextScene(*w);
}

}  // namespace game

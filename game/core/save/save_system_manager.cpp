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
namespace {
// A captured value: assigned into the snapshot's kept strings rather than made anew.
SaveSnapshot::Value& Captured(SaveSnapshot& into, const std::string& key, SaveSnapshot::Slot slot) {
  SaveSnapshot::Value& v = into.Next();
  v.key.assign(key);
  v.slot = slot;
  v.i = 0;
  v.f = 0;
  v.s.clear();
  return v;
}
}  // namespace

void SaveSystemManager::SaveInt(const std::string& key, int value) {
  if (capture_) {
    Captured(*capture_, key, SaveSnapshot::Slot::Int).i = value;
  } else if (auto* s = WritableStore()) {
    s->SetInt(key, value);
  }
}
void SaveSystemManager::SaveFloat(const std::string& key, float value) {
  if (capture_) {
    Captured(*capture_, key, SaveSnapshot::Slot::Float).f = value;
  } else if (auto* s = WritableStore()) {
    s->SetFloat(key, value);
  }
}
void SaveSystemManager::SaveString(const std::string& key, std::string_view value) {
  if (capture_) {
    Captured(*capture_, key, SaveSnapshot::Slot::String).s.assign(value);
  } else if (auto* s = WritableStore()) {
    s->SetString(key, value);
  }
}

void SaveSystemManager::Capture(ISaveable& saveable, SaveSnapshot& into) {
  into.Clear();
  SaveSnapshot* outer = capture_;  // a Save that saves another saveable nests
  capture_ = &into;
  saveable.Save();
  capture_ = outer;
}

void SaveSystemManager::Write(const SaveSnapshot& snapshot) {
  if (!saveSystemEnabled) return;
  for (const SaveSnapshot::Value& v : snapshot.written()) {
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

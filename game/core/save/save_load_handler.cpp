#include "game/core/save/save_load_handler.hpp"
#include "engine/core/log.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/storage/store_service.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/frame/core_registration.hpp"

namespace game {

namespace {

bool SavingEnabled() {
  Settings* s = DataManager::GetSettings();
  return s && s->enableSaving;
}

// Calls Track on every handler of the world twice a frame: in the input phase, before the start
// hooks, for objects woken between frames or by the input (scripts); and in the last phase
// before the frame's destroys, for objects woken or destroyed by the frame's hooks, while a
// destroyed saveable is still there to be asked for its values. In that last phase the handlers
// also save when one is due, before the store's end-of-frame commit.
class SaveTracking final : public engine::WorldService {
 public:
  using WorldService::WorldService;
  uint32_t Phases() const override {
    return engine::PhaseBit(engine::FramePhase::Input) | engine::PhaseBit(engine::FramePhase::Render);
  }
  void OnPhase(engine::FramePhase phase) override {
    std::erase_if(handlers, [](const engine::Ref<SaveLoadHandler>& h) { return !h; });
    const bool late = phase == engine::FramePhase::Render;
    const bool milestone = late && saveDue;
    if (late) saveDue = false;
    for (size_t i = 0; i < handlers.size(); ++i)
      if (SaveLoadHandler* h = handlers[i].Get()) {
        h->Track();
        if (late) h->Autosave(milestone);
      }
  }
  std::vector<engine::Ref<SaveLoadHandler>> handlers;
  bool saveDue = false;
  bool writingStopped = false;
};

// The wall clock goes in as text: a float holds a date only to the nearest two minutes, and an
// int runs out in 2038.
struct WallClockText {
  explicit WallClockText(double seconds) {
    const int n = std::snprintf(text, sizeof text, "%.3f", seconds);
    length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof text - 1);
  }
  std::string_view view() const { return {text, length}; }
  char text[48];
  size_t length = 0;
};

}  // namespace

void SaveLoadHandler::SaveSoon() {
  if (engine::World* w = engine::World::Current()) w->Service<SaveTracking>().saveDue = true;
}

void SaveLoadHandler::StopWritingUntilNextScene(engine::World& world) {
  world.Service<SaveTracking>().writingStopped = true;
}

bool SaveLoadHandler::WritingStopped(const engine::World& world) {
  const SaveTracking* t = world.FindService<SaveTracking>();
  return t && t->writingStopped;
}

void SaveLoadHandler::OnStart() {
  // A new scene: whatever was cleared under the last one is this game's to write again.
  world().Service<SaveTracking>().writingStopped = false;
  std::vector<ISaveable*> found;
  world().FindAll(found, /*includeInactive=*/true);
  const bool load = SavingEnabled();
  if (load) {
    const std::string savedAt = SaveSystemManager::LoadField(kSavedAtKey, std::string());
    if (!savedAt.empty()) {
      char* end = nullptr;
      const double then = std::strtod(savedAt.c_str(), &end);
      const double away = world().clock().WallClock() - then;
      // A clock set back (or a damaged value) says nothing about time away.
      if (end != savedAt.c_str() && *end == '\0' && std::isfinite(away) && away > 0) secondsAway_ = away;
    }
    playTime_ = std::max(0.0f, SaveSystemManager::LoadField(kPlayTimeKey, 0.0f));
  }
  for (ISaveable* saveable : found) {
    auto* component = dynamic_cast<engine::Component*>(saveable);
    // Already on its way out (a second singleton removes itself as it is created): loaded and
    // kept, its values would be written over the real ones' at every focus loss.
    if (!component || GoingAway(*component)) continue;
    if (component->gameObject().activeInHierarchy())
      Admit(*saveable, load);
    else
      waiting_.emplace_back(saveable);
  }
  world().Service<SaveTracking>().handlers.emplace_back(this);
  // Another scene (the debug panel's reload, the test drive) replaces this one without a focus
  // loss: what was played since the last save would go with it. Committed at once, since the
  // swap comes after this frame's commit.
  if (auto* scenes = world().FindService<engine::SceneManager>())
    scenes->beforeUnload.Subscribe(*this, [this] {
      SaveAll();
      if (engine::KeyValueStore* store = engine::CurrentStore()) store->Commit();
    });
}

void SaveLoadHandler::Admit(ISaveable& saveable, bool load) {
  objectsToSave.emplace_back(&saveable);
  auto* component = dynamic_cast<engine::Component*>(&saveable);
  members_.push_back({engine::Ref<ISaveable>(&saveable), engine::Ref<engine::Component>(component),
                      std::nullopt, component ? component->gameObject().Path() : std::string()});
  if (load) saveable.Load();
}

// Destroyed on its own or with its object, or with an ancestor. Asked for every member twice a
// frame, so it reads the flags rather than searching the object's components.
bool SaveLoadHandler::GoingAway(const engine::Component& component) {
  if (component.isDestroyQueued()) return true;
  for (const engine::Transform* t = component.transform().parent(); t; t = t->parent())
    if (t->gameObject().isDestroyQueued()) return true;
  return false;
}

void SaveLoadHandler::Track() {
  if (!waiting_.empty()) {
    const bool load = SavingEnabled();
    // Admitting loads, and a Load may activate or destroy other objects: walk by index.
    for (size_t i = 0; i < waiting_.size();) {
      ISaveable* saveable = waiting_[i].Get();
      auto* component = dynamic_cast<engine::Component*>(saveable);
      if (!component || GoingAway(*component)) {
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));  // gone before it ever woke
      } else if (component->gameObject().activeInHierarchy()) {
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
        Admit(*saveable, load);
      } else {
        ++i;
      }
    }
  }
  for (size_t i = 0; i < members_.size(); ++i) {
    Member& m = members_[i];
    ISaveable* saveable = m.saveable.Get();
    engine::Component* component = m.component.Get();
    if (!saveable || !component) continue;  // gone (or gone unseen): the capture, if any, stays
    // Taken again at every look until it is really gone: a destroy only lands at the frame's
    // end, and until then the saveable still plays (a stack is still paid into), so the values
    // kept are the last ones it had.
    if (m.last || GoingAway(*component)) {
      if (!m.last) m.last.emplace();
      SaveSystemManager::Capture(*saveable, *m.last);
    }
  }
}

void SaveLoadHandler::OnFocusChanged(bool hasFocus) {
  if (!hasFocus) SaveAll();
}

void SaveLoadHandler::Autosave(bool milestone) {
  // Counted once a frame, whoever calls: a world with two handlers still plays one clock.
  if (lastFrame_ != world().time.frameCount) {
    lastFrame_ = world().time.frameCount;
    sinceSave_ += world().time.unscaledDeltaTime;
    playTime_ += world().time.unscaledDeltaTime;
  }
  if (milestone || (autosaveInterval > 0 && sinceSave_ + 1e-6 >= autosaveInterval)) SaveAll();
}

void SaveLoadHandler::SaveAll() {
  sinceSave_ = 0;
  if (!SavingEnabled() || WritingStopped(world())) return;
  Track();
  SaveSystemManager::SaveField(kSavedAtKey, WallClockText(world().clock().WallClock()).view());
  SaveSystemManager::SaveField(kPlayTimeKey, static_cast<float>(playTime_));
  ++savePass_;
  for (size_t i = 0; i < members_.size(); ++i) {
    Member& m = members_[i];
    if (!m.last) {
      ISaveable* saveable = m.saveable.Get();
      if (!saveable) continue;
      SaveSystemManager::Capture(*saveable, m.now);
    }
    const SaveSnapshot& values = m.last ? *m.last : m.now;
    SaveSystemManager::Write(values);
    CheckKeys(values, i);
  }
}

// Two saveables writing one key (two objects with one name, a copy made before the handler
// started) keep only the later one's value, and load the same value into both: money shown
// twice, or lost. The game cannot tell which one the designer meant; it names both, once.
void SaveLoadHandler::CheckKeys(const SaveSnapshot& values, size_t member) {
  for (const SaveSnapshot::Value& v : values.written()) {
    auto it = keyOwners_.find(v.key);
    if (it == keyOwners_.end()) it = keyOwners_.emplace(v.key, KeyOwner{member, savePass_}).first;
    KeyOwner& owner = it->second;
    if (owner.pass != savePass_) owner = {member, savePass_};  // first writer of this save
    if (owner.member == member || !reportedKeys_.insert(v.key).second) continue;
    engine::LogError(
        "SaveLoadHandler: '{}' and '{}' both save under \"{}\"; each keeps one value, so give "
        "saved objects unique names",
        members_[owner.member].path, members_[member].path, v.key);
  }
}

void RegisterSaveLoadHandlerType() {
  engine::RegisterComponent<SaveLoadHandler>("SaveLoadHandler")
      .Field("autosaveInterval", &SaveLoadHandler::autosaveInterval);
}

}  // namespace game

/*
 * Plays shared controllers on game objects. An enabled animator sits in the world's
 * AnimationSystem, whose phase calls Advance; that steps state_, collects the events that fired
 * and invokes their operations on the object. Those handlers may enable, disable or destroy
 * animators in mid-phase, and the list handling is built around that.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <unordered_map>

#include <spdlog/spdlog.h>

#include "engine/anim/animator_controller.hpp"
#include "engine/anim/draw_offset.hpp"
#include "engine/anim/squash.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/scene/asset_database.hpp"

namespace engine {

std::shared_ptr<const AnimatorController> LoadAnimatorController(const std::string& name,
                                                                 std::string* error) {
  // Only successes are kept, so a name that failed is tried again on the next call.
  static std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::string problem;
  const std::string file = AssetDatabase::Resolve("animators/" + name + ".json", &problem);
  if (file.empty()) {
    if (error) *error = problem;
    return nullptr;
  }
  auto controller = AnimatorController::Load(file, error);
  if (!controller) return nullptr;
  cache[name] = controller;
  return controller;
}

bool Animator::SetController(const std::string& name) {
  // Asking for the controller already playing succeeds without restarting it. A failed load
  // further down leaves the old one in place.
  if (name == loadedName_ && loaded_) return true;
  std::string error;
  auto c = LoadAnimatorController(name, &error);
  if (!c) {
    spdlog::error("animator on '{}': {}", gameObject().name, error);
    return false;
  }
  loaded_ = std::move(c);
  loadedName_ = name;
  // state_ gets a bare pointer; loaded_ is what keeps the controller alive.
  state_.SetController(loaded_.get());
  return true;
}

void Animator::OnCreate() {
  if (!controller.empty()) SetController(controller);
}
// An animator switched off and on again plays from its entry state with fresh parameters, so a
// pooled or re-shown object (a pop-up, a customer put back on the floor) starts its clip anew.
void Animator::OnEnable() {
  // The first enable skips the restart, as SetController has only just set the state up.
  if (wasEnabled_ && loaded_) state_.Restart();
  wasEnabled_ = true;
  world().Service<AnimationSystem>().Add(this);
}
void Animator::OnDisable() { world().Service<AnimationSystem>().Remove(this); }
void Animator::OnDestroy() {
  if (auto* s = world().FindService<AnimationSystem>()) s->Remove(this);
}

static OpArg ToOpArg(const AnimEventArg& a) {
  if (auto* i = std::get_if<int>(&a)) return *i;
  if (auto* f = std::get_if<float>(&a)) return *f;
  if (auto* s = std::get_if<std::string>(&a)) return *s;
  return {};
}

void Animator::Advance(float dt) {
  if (!loaded_) return;
  // The vector is a member so its storage is reused; without the clear, old events would fire
  // again.
  events_.clear();
  state_.Advance(dt, events_);
  if (events_.empty()) return;
  Ref<GameObject> self = &gameObject();
  for (const AnimEventFire& e : events_) {
    if (!self) return;  // an event handler may have destroyed us
    // An event no component offers is simply not heard, as designers expect.
    Registry::InvokeOnObject(*self, e.operation(), ToOpArg(e.argument()));
  }
}

void AnimationSystem::Add(Animator* a) {
  // A second entry would advance the animator twice a frame.
  if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

void AnimationSystem::Remove(Animator* a) {
  // The slot is nulled, not erased, so the indices of a running OnPhase loop stay right.
  auto it = std::find(animators_.begin(), animators_.end(), a);
  if (it != animators_.end()) *it = nullptr;
}

void AnimationSystem::OnPhase(FramePhase) {
  const float dt = world().time.deltaTime;
  // Animators added by a handler land past this count and first advance next frame. Indexing
  // survives the reallocation that push_back may cause.
  const size_t count = animators_.size();
  for (size_t i = 0; i < count; ++i)
    if (Animator* a = animators_[i]) a->Advance(dt);
  // Emptied slots are dropped only now, when no loop is using the indices.
  animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
}

void RegisterAnimTypes() {
  RegisterComponent<Animator>("Animator")
      .Field("controller", &Animator::controller)
      .Check([](const Json& j) -> std::string {
        // A misspelt controller would leave the object frozen in its pose for the whole run.
        if (!j.is_string() || j.get<std::string>().empty()) return {};
        std::string error;
        // Runs the real loader, so a good controller is already cached when the object is created.
        if (LoadAnimatorController(j.get<std::string>(), &error)) return {};
        return "animator controller '" + j.get<std::string>() + "': " + error;
      })
      .Op("SetTrigger", &Animator::SetTrigger);
  RegisterComponent<DrawOffset>("DrawOffset")
      .Field("offset", &DrawOffset::offset)
      .Field("scale", &DrawOffset::scale)
      .Field("lean", &DrawOffset::lean)
      .Field("bendHeight", &DrawOffset::bendHeight)
      .Min(0.0);
  RegisterComponent<Squash>("Squash");
}

}  // namespace engine

#include "engine/core/world.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/core/registry.hpp"

namespace engine {

namespace {
World* gCurrentWorld = nullptr;
}

World* World::Current() { return gCurrentWorld; }

World::World(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
  if (!clock_) {
    auto manual = std::make_unique<ManualClock>();
    manualClock_ = manual.get();
    clock_ = std::move(manual);
  }
  ticking_.reserve(1024);
  startQueue_.reserve(256);
  startBatch_.reserve(256);
  gCurrentWorld = this;
  Scheduler::SetCurrent(&scheduler_);
}

World::~World() {
  Scheduler::SetCurrent(&scheduler_);
  // Routines and delays first: their frames may hold references into components.
  scheduler_.Clear();
  for (auto& s : services_) s->OnSceneUnloaded();
  // Children before parents so no transform points at a freed parent. Creation order is not
  // enough: an object made early may since have been parented under a newer one (a customer
  // seated on a chair), so order by depth, deepest last, and free from the back.
  std::vector<size_t> depth(objects_.size());
  for (size_t i = 0; i < objects_.size(); ++i)
    for (Transform* p = objects_[i]->transform_.parent_; p; p = p->parent_) ++depth[i];
  std::vector<size_t> order(objects_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth[a] < depth[b]; });
  std::vector<std::unique_ptr<GameObject>> sorted;
  sorted.reserve(objects_.size());
  for (size_t i : order) sorted.push_back(std::move(objects_[i]));
  objects_ = std::move(sorted);
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
  while (!objects_.empty()) {
    objects_.back()->transform_.children_.clear();
    objects_.pop_back();
  }
  services_.clear();
  if (gCurrentWorld == this) gCurrentWorld = nullptr;
  if (Scheduler::Current() == &scheduler_) Scheduler::SetCurrent(nullptr);
}

// ---- objects -------------------------------------------------------------------------------------

GameObject& World::CreateUnplaced(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& go = *owned;
  go.worldIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  if (parent) {
    go.transform_.parent_ = parent;
    parent->children_.push_back(&go.transform_);
  }
  return go;
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
  GameObject& go = CreateUnplaced(std::move(name), parent);
  Place(go);
  return go;
}

void World::Place(GameObject& root) { Place(std::vector<GameObject*>{&root}); }

void World::Place(const std::vector<GameObject*>& roots) {
  // Mark every subtree placed before any hook runs, so hooks see every object.
  std::vector<GameObject*> stack(roots.begin(), roots.end());
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->placed_ = true;
    for (Transform* c : g->transform_.children_) stack.push_back(&c->gameObject());
  }
  for (GameObject* r : roots)
    if (!r->transform_.parent_) roots_.push_back(&r->transform_);
  std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
  for (auto& r : refs)
    if (GameObject* g = r.Get()) RefreshActive(*g);
}

void World::DiscardUnplaced(GameObject& root) {
  if (root.placed_) return;
  DestroyNow(root);
}

void World::ParentChanged(GameObject& object) {
  if (!object.placed_) return;
  auto it = std::find(roots_.begin(), roots_.end(), &object.transform_);
  if (object.transform_.parent_) {
    if (it != roots_.end()) roots_.erase(it);
    // Adopted by an unplaced parent (a clone being assembled): it waits for that Place.
    if (!object.transform_.parent_->gameObject().placed_) return;
  } else if (it == roots_.end()) {
    roots_.push_back(&object.transform_);
  }
  RefreshActive(object);
}

void World::ObjectAttached(GameObject& object, Component& c) {
  if (!c.typeInfo_) c.typeInfo_ = Registry::TypeOf(c);
  if (object.placed_ && object.activeInHierarchy_) ActivateComponent(c);
}

// Recomputes active-in-hierarchy below `root` and runs the hooks of what changed, in hierarchy
// order. Hooks may activate or deactivate objects again; each object is handled by its state at
// the moment it is reached, so nested changes are never applied twice.
void World::RefreshActive(GameObject& root) {
  if (!root.placed_) return;
  const size_t base = scratch_.size();
  struct Walker {
    std::vector<GameObject*>& out;
    void Walk(GameObject& o, bool parentActive) {
      const bool now = o.activeSelf_ && parentActive;
      if (now != o.activeInHierarchy_) {
        o.activeInHierarchy_ = now;
        out.push_back(&o);
      }
      for (Transform* c : o.transform_.children_) Walk(c->gameObject(), now);
    }
  };
  const Transform* parent = root.transform_.parent_;
  const bool parentActive = !parent || parent->gameObject().activeInHierarchy_;
  Walker{scratch_}.Walk(root, parentActive);
  for (size_t i = base; i < scratch_.size(); ++i) {
    GameObject* o = scratch_[i];
    if (o->activeInHierarchy_) {
      for (size_t k = 0; k < o->components_.size() && o->activeInHierarchy_; ++k)
        ActivateComponent(*o->components_[k]);
    } else {
      for (size_t k = 0; k < o->components_.size(); ++k) {
        Component& c = *o->components_[k];
        if (c.live_) DeactivateComponent(c);
        if (c.routineCount_ > 0) scheduler_.StopHost(c.Id());
      }
    }
  }
  scratch_.resize(base);
}

void World::ActivateComponent(Component& c) {
  GameObject& o = *c.owner_;
  if (c.destroyQueued_ || !o.activeInHierarchy_) return;
  if (!c.created_) {
    c.created_ = true;
    ticking_.push_back(&c);
    c.OnCreate();
    if (!o.activeInHierarchy_ || c.destroyQueued_) return;
  }
  if (c.enabled_ && !c.live_) {
    c.live_ = true;
    c.OnEnable();
    if (!c.started_) QueueStart(c);
  }
}

void World::DeactivateComponent(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  c.OnDisable();
}

void World::QueueStart(Component& c) {
  if (c.startQueued_ || c.started_) return;
  c.startQueued_ = true;
  startQueue_.push_back(&c);
}

void World::RunStarts() {
  startBatch_.swap(startQueue_);
  for (size_t i = 0; i < startBatch_.size(); ++i) {
    Component* c = startBatch_[i];
    if (!c) continue;
    c->startQueued_ = false;
    if (c->live_ && !c->started_) {
      c->started_ = true;
      c->OnStart();
    }
    // Not live: it is queued again when it next becomes active and enabled.
  }
  startBatch_.clear();
}

void World::Destroy(GameObject& object) {
  if (object.destroyQueued_) return;
  object.destroyQueued_ = true;
  destroyQueue_.push_back(&object);
}

void World::Destroy(Component& component) {
  if (component.destroyQueued_) return;
  component.destroyQueued_ = true;
  componentDestroyQueue_.push_back(&component);
}

void World::RemoveFromLists(Component& c) {
  if (c.startQueued_) {
    for (auto& p : startQueue_)
      if (p == &c) p = nullptr;
    for (auto& p : startBatch_)
      if (p == &c) p = nullptr;
  }
  if (c.created_) {
    // The tick list is compacted once per frame; here the entry only goes null.
    auto it = std::find(ticking_.begin(), ticking_.end(), &c);
    if (it != ticking_.end()) {
      *it = nullptr;
      tickingDirty_ = true;
    }
  }
}

void World::DestroyComponentNow(Component& c) {
  if (c.live_) {
    c.live_ = false;
    c.OnDisable();
  }
  if (c.routineCount_ > 0) scheduler_.StopHost(c.Id());
  scheduler_.CancelDelaysOf(c.Id());
  if (c.created_) c.OnDestroy();
  RemoveFromLists(c);
}

void World::DestroyNow(GameObject& root) {
  // Post-order: children go before their parents.
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    order.push_back(g);
    for (Transform* c : g->transform_.children_) stack.push_back(&c->gameObject());
  }
  std::reverse(order.begin(), order.end());
  for (GameObject* g : order)
    for (size_t k = 0; k < g->components_.size(); ++k) DestroyComponentNow(*g->components_[k]);
  if (Transform* p = root.transform_.parent_) {
    auto& s = p->children_;
    s.erase(std::remove(s.begin(), s.end(), &root.transform_), s.end());
  } else {
    auto it = std::find(roots_.begin(), roots_.end(), &root.transform_);
    if (it != roots_.end()) roots_.erase(it);
  }
  for (GameObject* g : order) {
    g->transform_.children_.clear();
    const size_t index = g->worldIndex_;
    std::unique_ptr<GameObject> owned = std::move(objects_[index]);
    if (index + 1 != objects_.size()) {
      objects_[index] = std::move(objects_.back());
      objects_[index]->worldIndex_ = index;
    }
    objects_.pop_back();
  }
}

void World::FlushDestroys() {
  // OnDestroy hooks may destroy more; keep going until nothing is queued.
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    std::vector<Component*> comps;
    comps.swap(componentDestroyQueue_);
    for (Component* c : comps) {
      GameObject& o = *c->owner_;
      if (o.destroyQueued_) continue;  // goes with its object below
      DestroyComponentNow(*c);
      auto& list = o.components_;
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == c) {
          list.erase(list.begin() + static_cast<long>(i));
          break;
        }
    }
    std::vector<ObjectId> objects;
    for (GameObject* g : destroyQueue_) objects.push_back(g->Id());
    destroyQueue_.clear();
    for (ObjectId id : objects) {
      auto* g = static_cast<GameObject*>(ObjectTable::Resolve(id));
      if (g) DestroyNow(*g);  // already gone when an ancestor went first
    }
  }
  if (tickingDirty_) {
    ticking_.erase(std::remove(ticking_.begin(), ticking_.end(), nullptr), ticking_.end());
    tickingDirty_ = false;
  }
}

GameObject* World::Find(const std::string& path) const {
  const size_t slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (Transform* r : roots_) {
    if (r->gameObject().name != head || r->gameObject().destroyQueued_) continue;
    if (slash == std::string::npos) return &r->gameObject();
    if (Transform* t = r->Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const {
  std::vector<Transform*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    GameObject& g = t->gameObject();
    if (g.activeInHierarchy_ && g.tag == tag && !g.destroyQueued_) return &g;
    for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

void World::UnloadScene() {
  for (Transform* r : roots_)
    if (!r->gameObject().surviveSceneLoads) Destroy(r->gameObject());
  for (auto& s : services_) s->OnSceneUnloaded();
}

// ---- frame ---------------------------------------------------------------------------------------

void World::Advance(double seconds) {
  const double end = time.unscaledTime + seconds - 1e-9;
  while (time.unscaledTime < end) Step();
}

void World::PostFocus(bool focus) { platformEvents_.push_back({PlatformEvent::Focus, focus}); }
void World::RequestQuit() { platformEvents_.push_back({PlatformEvent::Quit, true}); }

void World::DeliverPlatformEvents() {
  if (platformEvents_.empty()) return;
  std::vector<PlatformEvent> events;
  events.swap(platformEvents_);
  for (const PlatformEvent& e : events) {
    if (e.kind == PlatformEvent::Quit && !quit_ && beforeQuit) beforeQuit();
    // Snapshot: a hook may create or destroy components.
    std::vector<Component*> targets;
    FindAll<Component>(targets);
    std::vector<Ref<Component>> refs(targets.begin(), targets.end());
    for (auto& r : refs) {
      Component* c = r.Get();
      if (!c || !c->created_ || !c->owner_->activeInHierarchy_) continue;
      if (e.kind == PlatformEvent::Focus)
        c->OnFocusChanged(e.value);
      else
        c->OnQuit();
    }
    if (e.kind == PlatformEvent::Focus) hasFocus_ = e.value;
    if (e.kind == PlatformEvent::Quit) quit_ = true;
  }
}

void World::AddService(std::type_index type, std::unique_ptr<WorldService> service) {
  WorldService* s = service.get();
  services_.push_back(std::move(service));
  serviceIndex_[type] = s;
  const uint32_t phases = s->Phases();
  for (size_t p = 0; p < static_cast<size_t>(FramePhase::Count); ++p)
    if (phases & (1u << p)) phaseServices_[p].push_back(s);
}

void World::RunPhase(FramePhase phase) {
  auto& list = phaseServices_[static_cast<size_t>(phase)];
  for (size_t i = 0; i < list.size(); ++i) list[i]->OnPhase(phase);
}

void World::Frame(double unscaledDelta) {
  gCurrentWorld = this;
  Scheduler::SetCurrent(&scheduler_);
  // 1. Clock.
  if (manualClock_) manualClock_->Advance(unscaledDelta);
  const float unscaled = static_cast<float>(std::min<double>(unscaledDelta, time.maximumDeltaTime));
  time.unscaledDeltaTime = unscaled;
  time.deltaTime = unscaled * time.timeScale;
  time.time += time.deltaTime;
  time.unscaledTime += unscaled;
  time.realtimeSinceStartup = clock_->Now();
  ++time.frameCount;
  scheduler_.SetClocks({time.time, time.realtimeSinceStartup, time.frameCount});

  // 2. Input and platform events.
  RunPhase(FramePhase::Input);
  DeliverPlatformEvents();
  // 3. Start hooks.
  RunStarts();
  // 4. Physics and trigger contacts.
  RunPhase(FramePhase::Physics);
  // 5. Frame ticks, over the components that existed when the phase began.
  const size_t count = ticking_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = ticking_[i];
    if (c && c->live_ && c->started_) c->OnUpdate();
  }
  // 6, 7. Routines, then asynchronous delays.
  scheduler_.ResumeRoutines();
  scheduler_.ResumeDelays();
  // 8. Tweens.
  RunPhase(FramePhase::Tweens);
  // 9. Late frame ticks.
  const size_t lateCount = ticking_.size();
  for (size_t i = 0; i < lateCount; ++i) {
    Component* c = ticking_[i];
    if (c && c->live_ && c->started_) c->OnLateUpdate();
  }
  // 10. Navigation and animation; 11. cameras and drawing.
  RunPhase(FramePhase::Navigation);
  RunPhase(FramePhase::Animation);
  RunPhase(FramePhase::Cameras);
  RunPhase(FramePhase::Render);
  // 12. End of frame.
  FlushDestroys();
  RunPhase(FramePhase::EndOfFrame);
  if (onEndOfFrame) onEndOfFrame();
}

}  // namespace engine

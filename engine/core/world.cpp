#include "engine/core/world.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include <spdlog/spdlog.h>

#include "engine/core/registry.hpp"
#include "engine/core/scoped_count.hpp"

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
  std::fill(std::begin(phaseCursor_), std::end(phaseCursor_), SIZE_MAX);
  updating_.reserve(1024);
  lateUpdating_.reserve(256);
  startQueue_.reserve(256);
  startBatch_.reserve(256);
  gCurrentWorld = this;
  Scheduler::SetCurrent(&scheduler_);
}

World::~World() {
  Scheduler* const previous = Scheduler::Current();
  Scheduler::SetCurrent(&scheduler_);
  // Routines and delays first: their frames may hold references into components.
  scheduler_.Close();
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
  // The scheduler follows the current world: another world's stays as it was.
  Scheduler::SetCurrent(previous != &scheduler_ ? previous
                                                : (gCurrentWorld ? &gCurrentWorld->scheduler_ : nullptr));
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
// order. Hooks may activate or deactivate objects again (a nested pass handles those at once), so
// each component is brought to its object's state at the moment it is reached rather than to the
// state this pass began with: whatever the hooks do, the pass ends on the final state.
void World::RefreshActive(GameObject& root) {
  if (!root.placed_) return;
  const size_t base = scratch_.size();
  struct Walker {
    std::vector<ObjectId>& out;
    void Walk(GameObject& o, bool parentActive) {
      const bool now = o.activeSelf_ && parentActive;
      if (now != o.activeInHierarchy_) {
        o.activeInHierarchy_ = now;
        out.push_back(o.objectId());
      }
      for (Transform* c : o.transform_.children_) Walk(c->gameObject(), now);
    }
  };
  const Transform* parent = root.transform_.parent_;
  const bool parentActive = !parent || parent->gameObject().activeInHierarchy_;
  Walker{scratch_}.Walk(root, parentActive);
  for (size_t i = base; i < scratch_.size(); ++i) {
    const ObjectId id = scratch_[i];
    // Looked up again after every hook: a scene swapped from a hook frees objects at once.
    for (size_t k = 0;; ++k) {
      auto* o = static_cast<GameObject*>(ObjectTable::Resolve(id));
      if (!o || k >= o->components_.size()) break;
      SettleComponent(*o, *o->components_[k]);
    }
  }
  scratch_.resize(base);
}

void World::SettleComponent(GameObject& o, Component& c) {
  if (o.activeInHierarchy_) {
    ActivateComponent(c);
    return;
  }
  const ObjectId id = c.objectId();
  if (c.live_) DeactivateComponent(c);
  // The disable hook may have activated the object again; its routines then stay.
  if (ObjectTable::Resolve(id) && !o.activeInHierarchy_ && c.routineCount_ > 0) scheduler_.StopHost(id);
}

void World::ActivateComponent(Component& c) {
  GameObject& o = *c.owner_;
  if (c.destroyQueued_ || c.dying_ || !o.activeInHierarchy_) return;
  // A hook that swaps the scene frees its own component when that is not kept across loads.
  const ObjectId id = c.objectId();
  if (!c.created_) {
    c.created_ = true;
    if (c.tickHooks_ & kTickUpdate) {
      c.updateIndex_ = static_cast<uint32_t>(updating_.size());
      updating_.push_back({&c, false});
    }
    if (c.tickHooks_ & kTickLateUpdate) {
      c.lateUpdateIndex_ = static_cast<uint32_t>(lateUpdating_.size());
      lateUpdating_.push_back({&c, false});
    }
    c.OnCreate();
    if (!ObjectTable::Resolve(id) || !o.activeInHierarchy_ || c.destroyQueued_ || c.dying_) return;
  }
  if (c.enabled_ && !c.live_) {
    c.live_ = true;
    RefreshTicks(c);
    c.OnEnable();
    if (ObjectTable::Resolve(id) && !c.started_) QueueStart(c);
  }
}

void World::DeactivateComponent(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  RefreshTicks(c);
  c.OnDisable();
}

void World::QueueStart(Component& c) {
  if (c.startQueued_ || c.started_) return;
  c.startQueued_ = true;
  startQueue_.push_back(c.objectId());
}

void World::RunStarts() {
  startBatch_.swap(startQueue_);
  for (size_t i = 0; i < startBatch_.size(); ++i) {
    auto* c = static_cast<Component*>(ObjectTable::Resolve(startBatch_[i]));
    if (!c) continue;
    c->startQueued_ = false;
    if (c->live_ && !c->started_) {
      c->started_ = true;
      RefreshTicks(*c);
      c->OnStart();
    }
    // Not live: it is queued again when it next becomes active and enabled.
  }
  startBatch_.clear();
}

void World::Destroy(GameObject& object) {
  if (object.destroyQueued_) return;
  object.destroyQueued_ = true;
  destroyQueue_.push_back(object.objectId());
}

void World::Destroy(Component& component) {
  if (component.destroyQueued_ || component.dying_) return;
  component.destroyQueued_ = true;
  componentDestroyQueue_.push_back(component.objectId());
}

namespace {

// The component's entry in a tick list, or null when it has none there.
template <class List>
auto* EntryOf(List& list, const Component& c, uint32_t index) {
  return index < list.size() && list[index].component == &c ? &list[index] : nullptr;
}

}  // namespace

void World::RefreshTicks(const Component& c) {
  if (!c.created_) return;
  const bool runs = c.live_ && c.started_;
  if (auto* t = EntryOf(updating_, c, c.updateIndex_)) t->runs = runs;
  if (auto* t = EntryOf(lateUpdating_, c, c.lateUpdateIndex_)) t->runs = runs;
}

void World::RemoveFromLists(Component& c) {
  // The tick lists are compacted once no tick walk is under way; here the entries only go null.
  if (!c.created_) return;
  for (auto [list, index] :
       {std::pair{&updating_, c.updateIndex_}, std::pair{&lateUpdating_, c.lateUpdateIndex_}}) {
    if (Ticker* t = EntryOf(*list, c, index)) {
      *t = {nullptr, false};
      tickingDirty_ = true;
    }
  }
}

void World::CompactTicking() {
  if (!tickingDirty_ || tickLoops_ > 0) return;
  auto compact = [](std::vector<Ticker>& list, uint32_t Component::*index) {
    uint32_t out = 0;
    for (const Ticker t : list) {
      if (!t.component) continue;
      t.component->*index = out;
      list[out++] = t;
    }
    list.resize(out);
  };
  compact(updating_, &Component::updateIndex_);
  compact(lateUpdating_, &Component::lateUpdateIndex_);
  tickingDirty_ = false;
}

void World::DestroyComponentNow(Component& c) {
  if (c.dying_) return;
  c.dying_ = true;
  const ObjectId id = c.objectId();
  if (c.live_) {
    c.live_ = false;
    RefreshTicks(c);
    c.OnDisable();
  }
  if (c.routineCount_ > 0) scheduler_.StopHost(id);
  scheduler_.CancelDelaysOf(id);
  if (c.created_) c.OnDestroy();
  // The destroy hook may have begun an asynchronous method of its own.
  scheduler_.CancelDelaysOf(id);
  RemoveFromLists(c);
}

// Marks `top` and everything below it as dying and lists them, parents before children.
void World::AdoptDying(GameObject& top, std::vector<GameObject*>& order) {
  if (top.dying_) return;
  const size_t from = order.size();
  top.dying_ = true;
  top.destroyQueued_ = true;
  order.push_back(&top);
  for (size_t i = from; i < order.size(); ++i)
    for (Transform* c : order[i]->transform_.children_) {
      GameObject& g = c->gameObject();
      if (g.dying_) continue;
      g.dying_ = true;
      g.destroyQueued_ = true;
      order.push_back(&g);
    }
}

// Every listed object goes, and with it whatever the hooks put below one of them meanwhile: a
// hook may clone or attach under a dying object, or move a dying object elsewhere. All of them
// are marked before the first hook, so hooks see the whole lot as queued for destroy, and none is
// freed before the last hook has run.
void World::DestroyDying(std::vector<GameObject*>& order) {
  for (bool changed = true; changed;) {
    changed = false;
    // Children before their parents.
    for (size_t i = order.size(); i-- > 0;) {
      GameObject* g = order[i];
      for (size_t k = 0; k < g->components_.size(); ++k)
        if (!g->components_[k]->dying_) {
          DestroyComponentNow(*g->components_[k]);
          changed = true;
        }
    }
    for (size_t i = 0; i < order.size(); ++i)
      for (size_t k = 0; k < order[i]->transform_.children_.size(); ++k) {
        GameObject& g = order[i]->transform_.children_[k]->gameObject();
        if (g.dying_) continue;
        AdoptDying(g, order);
        changed = true;
      }
  }
  // Unlinked from the parents and roots that stay with one pass over each list, so that a scene
  // swap costs time in proportion to its size.
  std::vector<Transform*> parents;
  bool anyRoot = false;
  for (GameObject* g : order) {
    if (Transform* p = g->transform_.parent_) {
      if (!p->gameObject().dying_) parents.push_back(p);
    } else {
      anyRoot = true;
    }
  }
  std::sort(parents.begin(), parents.end());
  parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
  auto dying = [](const Transform* t) { return t->gameObject().dying_; };
  for (Transform* p : parents)
    p->children_.erase(std::remove_if(p->children_.begin(), p->children_.end(), dying), p->children_.end());
  if (anyRoot) roots_.erase(std::remove_if(roots_.begin(), roots_.end(), dying), roots_.end());
  // Deepest first: a component may read its world pose, through its parents, as it is freed.
  std::vector<std::pair<size_t, GameObject*>> byDepth;
  byDepth.reserve(order.size());
  for (GameObject* g : order) {
    size_t depth = 0;
    for (Transform* p = g->transform_.parent_; p; p = p->parent_) ++depth;
    byDepth.push_back({depth, g});
  }
  std::stable_sort(byDepth.begin(), byDepth.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [depth, g] : byDepth) {
    g->transform_.children_.clear();
    const size_t index = g->worldIndex_;
    std::unique_ptr<GameObject> owned = std::move(objects_[index]);
    if (index + 1 != objects_.size()) {
      objects_[index] = std::move(objects_.back());
      objects_[index]->worldIndex_ = index;
    }
    objects_.pop_back();
  }
  order.clear();
}

void World::DestroyNow(GameObject& root) {
  std::vector<GameObject*> order;
  AdoptDying(root, order);
  DestroyDying(order);
}

void World::ProcessDestroys() {
  if (flushing_) return;
  flushing_ = true;
  // OnDestroy hooks may destroy more; keep going until nothing is queued.
  std::vector<GameObject*> order;
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    componentDestroyBatch_.swap(componentDestroyQueue_);
    for (const ObjectId id : componentDestroyBatch_) {
      // Gone already when a hook destroyed it along with its object.
      auto* c = static_cast<Component*>(ObjectTable::Resolve(id));
      if (!c) continue;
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
    componentDestroyBatch_.clear();
    destroyBatch_.swap(destroyQueue_);
    for (const ObjectId id : destroyBatch_)
      if (auto* g = static_cast<GameObject*>(ObjectTable::Resolve(id))) AdoptDying(*g, order);
    destroyBatch_.clear();
    if (!order.empty()) DestroyDying(order);
  }
  flushing_ = false;
  CompactTicking();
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
  const int order = s->Order();
  for (size_t p = 0; p < static_cast<size_t>(FramePhase::Count); ++p) {
    if (!(phases & (1u << p))) continue;
    auto& list = phaseServices_[p];
    // After every service of the same rank: ties keep creation order.
    const auto at = std::upper_bound(list.begin(), list.end(), order,
                                     [](int o, const WorldService* other) { return o < other->Order(); });
    const size_t index = static_cast<size_t>(at - list.begin());
    list.insert(at, s);
    // Made while its phase runs: ranked after the cursor it still runs this frame; ranked
    // before, its turn has passed and it starts with the next frame.
    if (phaseCursor_[p] != SIZE_MAX && index < phaseCursor_[p]) ++phaseCursor_[p];
  }
}

void World::RunPhase(FramePhase phase) {
  const size_t p = static_cast<size_t>(phase);
  auto& list = phaseServices_[p];
  for (phaseCursor_[p] = 0; phaseCursor_[p] < list.size();) list[phaseCursor_[p]++]->OnPhase(phase);
  phaseCursor_[p] = SIZE_MAX;
}

// Over the components that existed when the walk began. A hook that swaps the scene frees
// components mid-walk; their entries only go null then.
// How many entries ahead of the hook that runs the walk asks for a component's memory.
constexpr size_t kTickPrefetch = 16;

template <void (Component::*Hook)()>
void World::Tick(std::vector<Ticker>& list) {
  // Counted down however the walk ends: the lists are compacted only outside walks.
  const ScopedCount walking(tickLoops_);
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    // Components lie scattered among their objects on the heap: asking for one a few hooks
    // ahead hides most of the wait for its memory (a hint only; an entry past the end or a
    // destroyed one is never read through it).
    if (i + kTickPrefetch < count) __builtin_prefetch(list[i + kTickPrefetch].component);
    const Ticker t = list[i];            // a copy: a hook may create components and grow the list
    if (t.runs) (t.component->*Hook)();  // the null entries of the destroyed never run
  }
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
  // 5. Frame ticks.
  Tick<&Component::OnUpdate>(updating_);
  // 6, 7. Routines, then asynchronous delays.
  scheduler_.ResumeRoutines();
  scheduler_.ResumeDelays();
  // 8. Tweens.
  RunPhase(FramePhase::Tweens);
  // 9. Late frame ticks.
  Tick<&Component::OnLateUpdate>(lateUpdating_);
  // 10. Navigation and animation; 11. cameras and drawing.
  RunPhase(FramePhase::Navigation);
  RunPhase(FramePhase::Animation);
  RunPhase(FramePhase::Cameras);
  RunPhase(FramePhase::Render);
  // 12. End of frame.
  ProcessDestroys();
  RunPhase(FramePhase::EndOfFrame);
  if (onEndOfFrame) onEndOfFrame();
}

}  // namespace engine

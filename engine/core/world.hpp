#pragma once
// The world: every scene object, the frame loop and the services that modules plug in.
//
// Frame order (headless and windowed alike):
//   1 clock  2 input and platform events  3 start hooks  4 physics  5 frame ticks
//   6 routines  7 asynchronous delays  8 tweens  9 late frame ticks  10 navigation, animation
//   11 cameras and drawing  12 end of frame: deferred destroys, store commit.
// Services (physics, tweens, navigation, ...) are created on first use and called in the phases
// they ask for, ordered inside a phase by the rank each declares (`Order()`), so the frame runs
// the same whichever code happened to touch a service first. The core knows none of them.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"
#include "engine/time/time.hpp"

namespace engine {

enum class FramePhase : uint8_t {
  Input,
  Physics,
  Tweens,
  Navigation,
  Animation,
  Cameras,
  Render,
  EndOfFrame,
  Count
};

inline constexpr uint32_t PhaseBit(FramePhase p) { return 1u << static_cast<uint32_t>(p); }

class World;

class WorldService {
 public:
  explicit WorldService(World& world) : world_(world) {}
  virtual ~WorldService() = default;
  virtual uint32_t Phases() const { return 0; }
  // The rank inside each of its phases: lower runs first. Equal ranks run in creation order, so
  // services that depend on each other declare different ranks (engine/README.md lists them).
  // Read once, when the service is added.
  virtual int Order() const { return 0; }
  virtual void OnPhase(FramePhase) {}
  // Scene objects are about to go away with their scene.
  virtual void OnSceneUnloaded() {}
  World& world() const { return world_; }

 private:
  World& world_;
};

class World {
 public:
  // A world runs on a manual clock (tests, headless) unless given another one.
  explicit World(std::unique_ptr<Clock> clock = nullptr);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world most recently created and still alive; statics of the game reach it here.
  static World* Current();

  // --- objects -------------------------------------------------------------------------------
  // A new object, active, placed at once (components attached later get their hooks at once).
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // For loaders: objects that get no hooks until Place() is called on their root.
  GameObject& CreateUnplaced(std::string name, Transform* parent = nullptr);
  void Place(GameObject& root);
  // Places several roots at once: every object exists before the first hook runs.
  void Place(const std::vector<GameObject*>& roots);
  // Frees an unplaced subtree at once (a load that failed); no hook has run on it.
  void DiscardUnplaced(GameObject& root);
  // Runs the deferred destroys now instead of at the end of the frame (scene swaps). Called from
  // a destroy hook it does nothing more: the destroys under way go on until nothing is queued.
  void ProcessDestroys();

  void Destroy(GameObject& object);
  void Destroy(Component& component);
  // Deep copy with every registered field; references into the copied subtree point to the
  // copies. Creation hooks of the copies run before it returns. A clone made from the creation
  // hooks of clones more than 64 deep (an object that clones itself as it is made) is left
  // inactive, with a message, so the chain ends.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                          Transform* parent = nullptr);

  const std::vector<Transform*>& roots() const { return roots_; }
  // "Salon/WashChair/Seat" from the scene root.
  GameObject* Find(const std::string& path) const;
  // The first active object (depth first, scene order) with this tag; inactive ones and those
  // queued for destruction are skipped.
  GameObject* FindWithTag(const std::string& tag) const;
  // Every component of kind T on active objects, in hierarchy order.
  template <class T>
  void FindAll(std::vector<T*>& out, bool includeInactive = false) const {
    for (Transform* r : roots_) r->gameObject().GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* FindFirst(bool includeInactive = false) const {
    for (Transform* r : roots_)
      if (T* t = r->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  size_t objectCount() const { return objects_.size(); }
  // Clones made since start; pools are checked against it.
  uint64_t instantiateCount() const { return instantiateCount_; }

  // Destroys every object not marked to survive scene loads (deferred like any destroy).
  void UnloadScene();
  std::string sceneName;
  int sceneBuildIndex = -1;

  // --- time ----------------------------------------------------------------------------------
  Time time;
  Clock& clock() const { return *clock_; }
  ManualClock* manualClock() const { return manualClock_; }
  float fixedStep = 1.0f / 80.0f;

  // One frame of `unscaledDelta` seconds (capped). With a manual clock the clock is advanced.
  void Frame(double unscaledDelta);
  // One frame of the fixed step.
  void Step() { Frame(fixedStep); }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) Step();
  }
  // Steps until at least `seconds` of unscaled time have passed.
  void Advance(double seconds);

  Scheduler& scheduler() { return scheduler_; }

  // --- platform events -----------------------------------------------------------------------
  void PostFocus(bool hasFocus);
  // Delivers the posted focus and quit events at once, outside any frame: for a process that is
  // ending and will run no frame more.
  void DeliverPostedNow() { DeliverPlatformEvents(); }
  void RequestQuit();
  // Runs once as the quit is delivered, before any OnQuit hook: the last moment the whole scene
  // is there to read (singletons take their objects down on quit).
  std::function<void()> beforeQuit;
  bool quitRequested() const { return quit_; }
  bool hasFocus() const { return hasFocus_; }

  // --- services ------------------------------------------------------------------------------
  template <class T>
  T& Service() {
    if (T* s = FindService<T>()) return *s;
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    AddService(std::type_index(typeid(T)), std::move(owned));
    return ref;
  }
  template <class T>
  T* FindService() const {
    auto it = serviceIndex_.find(std::type_index(typeid(T)));
    return it == serviceIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Runs after the frame's end-of-frame work; lets the app loop hook in without a service.
  std::function<void()> onEndOfFrame;

 private:
  friend class GameObject;
  friend class Component;
  struct Ticker;
  void AddService(std::type_index type, std::unique_ptr<WorldService> service);
  void RunPhase(FramePhase phase);
  void ObjectAttached(GameObject& object, Component& component);
  void ParentChanged(GameObject& object);
  void RefreshActive(GameObject& root);
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c);
  void QueueStart(Component& c);
  void RunStarts();
  void DeliverPlatformEvents();
  void DestroyNow(GameObject& object);
  void AdoptDying(GameObject& top, std::vector<GameObject*>& order);
  void DestroyDying(std::vector<GameObject*>& order);
  void DestroyComponentNow(Component& component);
  void RemoveFromLists(Component& c);
  void SettleComponent(GameObject& o, Component& c);
  void CompactTicking();
  void PlaceClone(GameObject& copy);
  // Whether the walks call the component now (live and started), kept in its entries.
  void RefreshTicks(const Component& c);
  // One frame-tick walk calling `Hook` (OnUpdate, OnLateUpdate) over `list`.
  template <void (Component::*Hook)()>
  void Tick(std::vector<Ticker>& list);

  std::unique_ptr<Clock> clock_;
  ManualClock* manualClock_ = nullptr;
  Scheduler scheduler_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
  // One list per frame tick, holding the components whose type overrides that hook, in creation
  // order; null where destroyed. Whether the component is live and started sits in the entry,
  // so a walk reads no component it does not call, and none whose type leaves the hook empty.
  struct Ticker {
    Component* component;
    bool runs;
  };
  std::vector<Ticker> updating_;
  std::vector<Ticker> lateUpdating_;
  // Ids: a component destroyed before its start is simply not found (no search on destroy).
  std::vector<ObjectId> startQueue_;
  std::vector<ObjectId> startBatch_;
  // Ids rather than pointers: a destroy hook may free what is still waiting in these.
  std::vector<ObjectId> destroyQueue_;
  std::vector<ObjectId> componentDestroyQueue_;
  std::vector<ObjectId> destroyBatch_;
  std::vector<ObjectId> componentDestroyBatch_;
  std::vector<ObjectId> scratch_;
  bool tickingDirty_ = false;
  int tickLoops_ = 0;  // tick walks under way; the tick lists are compacted only outside them
  bool flushing_ = false;
  uint64_t instantiateCount_ = 0;
  int cloning_ = 0;  // clones being placed, nested when their hooks clone

  struct PlatformEvent {
    enum Kind { Focus, Quit } kind;
    bool value;
  };
  std::vector<PlatformEvent> platformEvents_;
  bool hasFocus_ = true;
  bool quit_ = false;

  std::vector<std::unique_ptr<WorldService>> services_;
  std::unordered_map<std::type_index, WorldService*> serviceIndex_;
  std::vector<WorldService*> phaseServices_[static_cast<size_t>(FramePhase::Count)];
  // The next service to run in each phase while that phase runs (so a service made mid-phase
  // ahead of it does not run a second one again), else SIZE_MAX.
  size_t phaseCursor_[static_cast<size_t>(FramePhase::Count)];
};

}  // namespace engine

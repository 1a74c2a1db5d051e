#pragma once
// Behaviour attached to a GameObject. The world calls the hooks at fixed moments:
//   OnCreate      once, when the object is first active in the hierarchy (a loaded scene: after
//                 all its objects exist, in hierarchy order; a clone: inside the clone call;
//                 an inactive object: at its first activation). Runs even if not enabled.
//   OnEnable      each time the component becomes active and enabled.
//   OnStart       once, in the start phase of the first frame after it is first active and
//                 enabled, before its first OnUpdate. Start a routine from it to make it timed.
//   OnUpdate, OnLateUpdate  every frame while active and enabled and started.
//   OnTriggerEnter/Exit     trigger contacts of a collider on the same object.
//   OnFocusChanged, OnQuit  application events, sent to active components.
//   OnDisable     when it stops being active and enabled.
//   OnDestroy     at the end of the frame in which it (or its object) was destroyed.
#include <concepts>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/object.hpp"
#include "engine/routine/routine.hpp"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct TypeInfo;

// The frame ticks a component type overrides. The tick walks skip a component for a hook its
// type leaves empty without touching it; a component made without its type known
// (`GameObject::Attach` of a plain pointer) is walked for both.
enum TickHooks : uint8_t { kTickUpdate = 1, kTickLateUpdate = 2, kTickBoth = 3 };

template <class T>
constexpr uint8_t TickHooksOf();

// Makes a component of type T that knows which ticks it needs: AddComponent and the registered
// factories use it.
template <class T, class... Args>
std::unique_ptr<T> MakeComponent(Args&&... args);

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  // Defined in game_object.hpp, which every caller that can use a Transform includes.
  inline Transform& transform() const;
  // Kept beside the owner: the frame's hooks read the world (its time, its services) far more
  // often than the object, whose memory is cold by then.
  World& world() const { return *world_; }
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const { return live_; }
  bool hasStarted() const { return started_; }
  // Destroyed this frame (alone or with its object) and going at the end of it.
  bool isDestroyQueued() const;

  // The registered type of this component, or null for unregistered ones (only seen in tests).
  const TypeInfo* typeInfo() const { return typeInfo_; }
  std::string TypeName() const;

  // Runs `routine` at once up to its first wait (engine/routine/routine.hpp). On a host that
  // cannot run routines (its object inactive in the hierarchy, or its destroy under way, as in
  // OnDisable/OnDestroy of a dying component) nothing of the routine runs: it is dropped, nothing
  // is logged and the empty handle comes back, so check the handle where it matters. A disabled
  // component on an active object, or one queued for destroy this frame, still starts routines.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineHandle handle) const;

  template <class T>
  T* GetComponent() const;

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnFocusChanged(bool /*hasFocus*/) {}
  virtual void OnQuit() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class World;
  friend class Registry;
  template <class T, class... Args>
  friend std::unique_ptr<T> MakeComponent(Args&&... args);
  // Packed without holes: a small script's own fields then share the cache line of these.
  GameObject* owner_ = nullptr;
  World* world_ = nullptr;
  const TypeInfo* typeInfo_ = nullptr;
  uint8_t tickHooks_ = kTickBoth;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // OnEnable delivered without a matching OnDisable
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyQueued_ = false;
  bool dying_ = false;  // its destroy has begun: no hook but the remaining OnDisable/OnDestroy
  int routineCount_ = 0;
  // Its entries in the world's tick lists (for the hooks its type overrides), once created.
  uint32_t updateIndex_ = 0;
  uint32_t lateUpdateIndex_ = 0;
};

// A hook the type leaves as it is keeps Component's own member-pointer type; a hook it cannot
// name from here (an override it made private) counts as overridden. Name lookup is all this
// sees: a `using Component::OnUpdate;` in a type whose base in between overrides the hook would
// read as left alone and never be called, so no component redeclares Component's hooks that way.
template <class T>
constexpr uint8_t TickHooksOf() {
  constexpr bool update = !requires {
    { &T::OnUpdate } -> std::same_as<void (Component::*)()>;
  };
  constexpr bool late = !requires {
    { &T::OnLateUpdate } -> std::same_as<void (Component::*)()>;
  };
  return (update ? kTickUpdate : 0) | (late ? kTickLateUpdate : 0);
}

template <class T, class... Args>
std::unique_ptr<T> MakeComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  static_cast<Component&>(*c).tickHooks_ = TickHooksOf<T>();
  return c;
}

}  // namespace engine

#pragma once
// A designer-wired event: calls stored in scene data (target object, component type, operation,
// fixed argument or the event's own argument) plus listeners added at run time.
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/registry.hpp"

namespace engine {

class GameObject;

struct PersistentCall {
  Ref<GameObject> target;
  std::string type;       // component type name on the target
  std::string operation;  // registered operation name
  OpArg argument;         // fixed argument, used unless `useEventArgument`
  bool useEventArgument = false;
};

// Runs one stored call; false when its target, component or operation is gone.
bool RunPersistentCall(const PersistentCall& call, const OpArg& eventArgument);

template <class... Args>
class UiEvent {
  static_assert(sizeof...(Args) <= 1, "designer-wired events carry at most one argument");

 public:
  std::vector<PersistentCall> calls;
  Event<Args...> listeners;

  SubscriptionId AddListener(std::function<void(Args...)> f) { return listeners.Subscribe(std::move(f)); }
  void RemoveListener(SubscriptionId id) { listeners.Unsubscribe(id); }
  void RemoveAllListeners() { listeners.Clear(); }

  void Invoke(Args... args) {
    OpArg eventArg = ToArg(args...);
    // A call may free the event with its owner (a click that swaps the scene): nothing after it.
    const std::shared_ptr<const bool> alive = listeners.Liveness();
    for (size_t i = 0; i < calls.size(); ++i) {
      RunPersistentCall(calls[i], eventArg);
      if (!*alive) return;
    }
    listeners.Invoke(args...);
  }

 private:
  static OpArg ToArg() { return {}; }
  template <class A>
  static OpArg ToArg(const A& a) {
    if constexpr (std::is_same_v<A, bool>)
      return a;
    else if constexpr (std::is_integral_v<A> || std::is_enum_v<A>)
      return static_cast<int>(a);
    else if constexpr (std::is_floating_point_v<A>)
      return static_cast<float>(a);
    else if constexpr (std::is_convertible_v<A, std::string>)
      return std::string(a);
    else
      return {};
  }
};

}  // namespace engine

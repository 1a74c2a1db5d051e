#pragma once
// One edge of a state machine: a condition, an optional target state and an optional action.
#include <functional>

namespace game {

class FsmState;

// Callbacks of the state machine. An empty function stands for "none" and is never queued.
using FsmAction = std::function<void()>;
using FsmCondition = std::function<bool()>;

class FsmTransition {
 public:
  // Any of the three may be none. A transition without a target is internal: its action runs and
  // the machine stays where it is.
  FsmTransition(FsmCondition condition, FsmState* targetState, FsmAction action);

  // A transition without a condition always fires once the walk reaches it.
  bool IsTriggered() const;

  FsmCondition condition;
  FsmState* targetState = nullptr;
  FsmAction action;
};

}  // namespace game

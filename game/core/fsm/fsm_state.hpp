#pragma once
// A state of a FiniteStateMachine: three optional callbacks and its outgoing transitions.
//
// The machine and the transitions refer to states by address and queue the addresses of the
// callbacks stored here, so an owner builds its states once, keeps them where they are (a member,
// a unique_ptr) and never adds transitions after the machine has started ticking.
#include <vector>

#include "game/core/fsm/fsm_transition.hpp"

namespace game {

class FsmState {
 public:
  explicit FsmState(FsmAction entryAction = {}, FsmAction updateAction = {}, FsmAction exitAction = {});

  // Appends a transition; the walk in Tick tries transitions in the order they were added.
  // Returns this state so an owner can chain its transitions.
  FsmState& When(FsmCondition condition, FsmState* targetState = nullptr, FsmAction action = {});

  std::vector<FsmTransition> transitions;
  FsmAction entryAction;   // queued when the state is entered
  FsmAction updateAction;  // queued on every tick in which no transition fires
  FsmAction exitAction;    // queued when a transition with a target leaves the state
};

}  // namespace game

#pragma once
// The queued-action state machine of customers, the guide and the tutorial.
//
// Guarantees. A tick runs no callback of its own. It walks the current state's transitions in the
// order they were added, calling each condition until one holds; the first that holds fires and
// later conditions are not called. A firing transition with a target changes the current state at
// once and queues the old state's exit action, the transition's action and the new state's entry
// action; an internal one (no target) queues its action only; when nothing fires the state's
// update action is queued. Execute then runs the queue in order, including whatever the callbacks
// themselves queue (SetState, SwitchState) while it runs. Callbacks that are none are never queued.
// In steady state neither Tick nor Execute allocates.
//
// Assumptions. Owners build their states once, keep them at a fixed address for the life of the
// machine and do not change them afterwards: the machine holds states by pointer and queues the
// addresses of the callbacks stored in them. Everything runs on the main thread. No checks are
// made; a condition or action that throws leaves the machine consistent: the failing callback has
// already been taken out, the ones behind it stay queued for the next Execute.
//
// Algorithm. Tick is one linear walk over a short vector; Execute pops the front of the queue
// before calling it, so a callback may push more (and make the queue grow) without invalidating
// anything the loop holds.
//
// Data structures. The action queue is a ring buffer of pointers to callbacks with a power-of-two
// capacity. It is allocated when the machine is built and doubles only when a burst of queued
// callbacks exceeds it, which keeps every later push free of allocation.
#include <cstddef>
#include <vector>

#include "game/core/fsm/fsm_state.hpp"
#include "game/core/fsm/fsm_transition.hpp"

namespace game {

class FiniteStateMachine {
 public:
  // FIFO queue of callbacks waiting to run. Holds addresses, never copies of the callbacks.
  class ActionQueue {
   public:
    ActionQueue();

    // Queues the callback at `action`; null and empty callbacks are skipped. The callback must
    // stay alive until it has been executed.
    void Push(const FsmAction* action);
    // Takes the first callback out. The queue must not be empty.
    const FsmAction* Pop();
    // The i-th waiting callback, 0 being the next one to run.
    const FsmAction* At(std::size_t i) const { return slots[(head + i) & (slots.size() - 1)]; }

    bool Empty() const { return count == 0; }
    std::size_t Size() const { return count; }
    std::size_t Capacity() const { return slots.size(); }

   private:
    void Grow();

    std::vector<const FsmAction*> slots;  // size is a power of two
    std::size_t head = 0;
    std::size_t count = 0;
  };

  // Starts in `initialState` and queues its entry action; the first Execute runs it.
  explicit FiniteStateMachine(FsmState* initialState);

  // Enters `state` without leaving the current one: only the new entry action is queued and the
  // queue is kept as it is.
  void SetState(FsmState* state);
  // Leaves the current state for `newState`: queues the current exit action, `transitionAction`
  // (may be null) and the new entry action, then changes the current state.
  void SwitchState(FsmState* newState, const FsmAction* transitionAction = nullptr);

  // Evaluates the current state's transitions and queues what must run. Returns the machine's
  // own queue, so owners write `fsm.Execute(fsm.Tick())`.
  ActionQueue& Tick();
  // Runs the callbacks of `queue` in order until it is empty, including the ones they queue.
  void Execute(ActionQueue& queue);

  FsmState* currentState = nullptr;
  const FsmTransition* triggeredTransition = nullptr;  // what fired in the last tick, or none
  ActionQueue actions;
};

}  // namespace game

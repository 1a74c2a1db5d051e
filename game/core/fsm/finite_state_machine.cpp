#include "game/core/fsm/finite_state_machine.hpp"

#include <cassert>

namespace game {

namespace {
// Roomy enough for the deepest chain an owner queues in one frame (exit, action, entry, plus a
// few SetState calls from callbacks), so steady state never grows.
constexpr std::size_t kInitialQueueCapacity = 16;
}  // namespace

FiniteStateMachine::ActionQueue::ActionQueue() : slots(kInitialQueueCapacity, nullptr) {}

void FiniteStateMachine::ActionQueue::Push(const FsmAction* action) {
  if (action == nullptr || !*action) {
    return;
  }
  if (count == slots.size()) {
    Grow();
  }
  slots[(head + count) & (slots.size() - 1)] = action;
  ++count;
}

const FsmAction* FiniteStateMachine::ActionQueue::Pop() {
  assert(count > 0);
  const FsmAction* action = slots[head];
  head = (head + 1) & (slots.size() - 1);
  --count;
  return action;
}

// Unrolls the ring into a buffer twice as large so the waiting callbacks keep their order.
void FiniteStateMachine::ActionQueue::Grow() {
  std::vector<const FsmAction*> grown(slots.size() * 2, nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    grown[i] = At(i);
  }
  slots.swap(grown);
  head = 0;
}

FiniteStateMachine::FiniteStateMachine(FsmState* initialState) : currentState(initialState) {
  assert(initialState != nullptr);
  actions.Push(&initialState->entryAction);
}

void FiniteStateMachine::SetState(FsmState* state) {
  assert(state != nullptr);
  currentState = state;
  actions.Push(&state->entryAction);
}

void FiniteStateMachine::SwitchState(FsmState* newState, const FsmAction* transitionAction) {
  assert(newState != nullptr);
  actions.Push(&currentState->exitAction);
  actions.Push(transitionAction);
  actions.Push(&newState->entryAction);
  currentState = newState;
}

FiniteStateMachine::ActionQueue& FiniteStateMachine::Tick() {
  triggeredTransition = nullptr;
  for (const FsmTransition& transition : currentState->transitions) {
    if (transition.IsTriggered()) {
      triggeredTransition = &transition;
      break;
    }
  }

  if (triggeredTransition == nullptr) {
    actions.Push(&currentState->updateAction);
  } else if (triggeredTransition->targetState != nullptr) {
    SwitchState(triggeredTransition->targetState, &triggeredTransition->action);
  } else {
    actions.Push(&triggeredTransition->action);
  }
  return actions;
}

void FiniteStateMachine::Execute(ActionQueue& queue) {
  while (!queue.Empty()) {
    // Popped before the call: a callback may push (and grow the queue) or throw.
    const FsmAction* action = queue.Pop();
    (*action)();
  }
}

}  // namespace game

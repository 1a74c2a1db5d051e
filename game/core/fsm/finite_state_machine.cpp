#include "game/core/fsm/finite_state_machine.hpp"

#include "engine/core/assert.hpp"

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
  ENGINE_ASSERT(count > 0, "the action queue is empty; pop only while it holds actions (test its count)");
  if (count == 0) return nullptr;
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
  ENGINE_ASSERT(initialState != nullptr,
                "a state machine needs a state to start in; pass the owner's first state");
  if (initialState != nullptr) actions.Push(&initialState->entryAction);
}

void FiniteStateMachine::SetState(FsmState* state) {
  ENGINE_ASSERT(state != nullptr, "SetState needs a state; keep the current one by not calling it");
  if (state == nullptr) return;
  currentState = state;
  actions.Push(&state->entryAction);
}

void FiniteStateMachine::SwitchState(FsmState* newState, const FsmAction* transitionAction) {
  ENGINE_ASSERT(newState != nullptr,
                "SwitchState needs a state to switch to; a transition with no target is a data fault");
  if (newState == nullptr) return;
  actions.Push(&currentState->exitAction);
  actions.Push(transitionAction);
  actions.Push(&newState->entryAction);
  currentState = newState;
}

FiniteStateMachine::ActionQueue& FiniteStateMachine::Tick() {
  triggeredTransition = nullptr;
  if (currentState == nullptr) {
    ENGINE_ASSERT(false,
                  "the machine has no state; give its constructor or SetState a state before ticking it");
    return actions;
  }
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

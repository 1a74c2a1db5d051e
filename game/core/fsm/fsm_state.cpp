/*
 * Callbacks and conditions are taken by value and moved into place, so a state holds its own
 * copies, while a target state is kept only as a raw pointer.
 */
#include "game/core/fsm/fsm_state.hpp"

#include <utility>

namespace game {

FsmState::FsmState(FsmAction entryAction, FsmAction updateAction, FsmAction exitAction)
    : entryAction(std::move(entryAction)),
      updateAction(std::move(updateAction)),
      exitAction(std::move(exitAction)) {}

FsmState& FsmState::When(FsmCondition condition, FsmState* targetState, FsmAction action) {
  transitions.emplace_back(std::move(condition), targetState, std::move(action));
  return *this;
}

}  // namespace game

/*
 * Stores one edge and evaluates its condition afresh on each query, testing for an empty function
 * first because calling one would throw.
 */
#include "game/core/fsm/fsm_transition.hpp"

#include <utility>

namespace game {

FsmTransition::FsmTransition(FsmCondition condition, FsmState* targetState, FsmAction action)
    : condition(std::move(condition)), targetState(targetState), action(std::move(action)) {}

bool FsmTransition::IsTriggered() const { return !condition || condition(); }

}  // namespace game

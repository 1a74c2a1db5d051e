/*
 * Implements a polled timer that rearms itself after firing.
 */
#include "game/core/time_condition.hpp"

#include <chrono>
#include <utility>

namespace game {

TimeCondition::TimeCondition(float time, Clock clock) : timeLimit(time), clock(std::move(clock)) {}

double TimeCondition::SteadyClockSeconds() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// With a limit of 2, armed at 10: a call at 11 gives false, at 12.5 true, and the next call only
// rearms.
bool TimeCondition::IsFullfilled() {
  if (fullFilled) {
    startTime = clock();
    fullFilled = false;
    return false;
  }
  if (clock() - startTime >= timeLimit) {
    fullFilled = true;
    return true;
  }
  return false;
}

}  // namespace game

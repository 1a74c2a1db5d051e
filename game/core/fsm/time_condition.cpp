/*
 * Measures elapsed time between polls of a clock, with one flag that switches between arming and
 * waiting.
 */
#include "game/core/fsm/time_condition.hpp"

#include <utility>

#include "engine/core/world.hpp"

namespace game {

TimeCondition::TimeCondition(float time, Clock clock) : timeLimit(time), clock(std::move(clock)) {}

double TimeCondition::WorldWallClock() {
  const engine::World* world = engine::World::Current();
  return world ? world->clock().WallClock() : 0.0;
}

bool TimeCondition::IsFullfilled() {
  if (fullFilled) {
    // The arming call returns false even with a limit of 0, so a timer needs at least two calls to
    // fire.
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

#pragma once
// A wall-clock timer to use as a transition condition.
//
// IsFullfilled arms the timer on its first call and on the first call after it has fired, and
// reports true once when `timeLimit` seconds of wall-clock time have passed since it was armed.
// It ignores the game-time scale and pauses. By default it reads the wall clock of the current
// world, never the process's own: headless runs and tests advance that clock by the fixed step,
// so a timer fires on the same frame every run.
#include <functional>

namespace game {

class TimeCondition {
 public:
  // Seconds since some fixed origin; only differences are used.
  using Clock = std::function<double()>;

  explicit TimeCondition(float time, Clock clock = WorldWallClock);

  bool IsFullfilled();

  // The current world's wall clock; without a world, time stands still at 0.
  static double WorldWallClock();

  double startTime = 0;  // clock reading when the timer was last armed
  float timeLimit = 0;   // seconds
  bool fullFilled = true;

 private:
  Clock clock;
};

}  // namespace game

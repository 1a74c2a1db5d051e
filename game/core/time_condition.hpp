#pragma once
// A wall-clock timer to use as a transition condition.
//
// IsFullfilled arms the timer on its first call and on the first call after it has fired, and
// reports true once when `timeLimit` seconds of wall-clock time have passed since it was armed.
// It ignores the game-time scale and pauses: it reads the clock it was given, which defaults to
// the process's steady clock (never jumps back when the system time is adjusted).
#include <functional>

namespace game {

class TimeCondition {
 public:
  // Seconds since some fixed origin; only differences are used.
  using Clock = std::function<double()>;

  explicit TimeCondition(float time, Clock clock = SteadyClockSeconds);

  bool IsFullfilled();

  static double SteadyClockSeconds();

  double startTime = 0;  // clock reading when the timer was last armed
  float timeLimit = 0;   // seconds
  bool fullFilled = true;

 private:
  Clock clock;
};

}  // namespace game

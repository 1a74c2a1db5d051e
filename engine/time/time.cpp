/*
 * Reads elapsed time from the steady clock, counted from construction so that changes to the
 * system time cannot move it, and the date from the system clock.
 */
#include "engine/time/time.hpp"

#include <chrono>

namespace engine {

static double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

SteadyClock::SteadyClock() : origin_(SteadySeconds()) {}

double SteadyClock::Now() const { return SteadySeconds() - origin_; }

double SteadyClock::WallClock() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine

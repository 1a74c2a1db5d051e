/*
 * Logs a request while `recording` is on, then passes it to `rumble` if it is positive.
 */
#include "engine/fx/haptics.hpp"

namespace engine {

void Haptics::Vibrate(int ms) {
  if (recording) {
    if (vibrations_.capacity() < kRecorded) vibrations_.reserve(kRecorded);
    if (vibrations_.size() < kRecorded)
      vibrations_.push_back({ms, world().time.frameCount});
    else
      ++unrecorded_;
  }
  if (ms > 0 && rumble) rumble(ms);
}

}  // namespace engine

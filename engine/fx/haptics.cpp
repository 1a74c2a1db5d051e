/*
 * Logs vibration requests while recording and forwards positive lengths to the device callback.
 */
#include "engine/fx/haptics.hpp"

namespace engine {

void Haptics::Vibrate(int ms) {
  if (recording) vibrations_.push_back({ms, world().time.frameCount});
  if (ms > 0 && rumble) rumble(ms);
}

}  // namespace engine

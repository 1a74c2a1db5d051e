/*
 * Ends a run by posting a focus loss before the quit, and steps a world without a window.
 */
#include "engine/app/app_loop.hpp"

namespace engine {

void RequestAppQuit(World& world) {
  world.PostFocus(false);
  world.RequestQuit();
}

long RunHeadless(World& world, double seconds, const std::function<void()>& beforeFrame) {
  long frames = 0;
  // The 1e-9 slack keeps rounding in the clock from costing an extra frame.
  const double end = world.time.unscaledTime + seconds - 1e-9;
  while (!world.quitRequested()) {
    if (seconds >= 0 && world.time.unscaledTime >= end) {
      RequestAppQuit(world);
    }
    if (beforeFrame) beforeFrame();
    world.Step();
    ++frames;
  }
  return frames;
}

}  // namespace engine

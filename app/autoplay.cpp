#include "app/autoplay.hpp"

namespace app {

bool StartAutoplay(engine::World&, std::string* error) {
  // No bot is written yet. Saying so beats a run in which nothing moves and that still exits 0.
  if (error) *error = "--autoplay is not available yet (no bot to play the game); use --script FILE for a scripted run";
  return false;
}

}  // namespace app

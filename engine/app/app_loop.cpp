#include "engine/app/app_loop.hpp"

#include <signal.h>

namespace engine {

namespace {
volatile sig_atomic_t gQuitSignal = 0;
extern "C" void NoteQuitSignal(int) { gQuitSignal = 1; }
}  // namespace

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = NoteQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool TakeQuitSignal() {
  if (!gQuitSignal) return false;
  gQuitSignal = 0;
  return true;
}

void RequestAppQuit(World& world) {
  world.PostFocus(false);
  world.RequestQuit();
}

long RunHeadless(World& world, double seconds, const std::function<void()>& beforeFrame) {
  long frames = 0;
  const double end = world.time.unscaledTime + seconds - 1e-9;
  while (!world.quitRequested()) {
    if ((seconds >= 0 && world.time.unscaledTime >= end) || TakeQuitSignal()) RequestAppQuit(world);
    if (beforeFrame) beforeFrame();
    world.Step();
    ++frames;
  }
  return frames;
}

}  // namespace engine

/*
 * Signals, elapsed time and a process exit all lead to a focus loss: the first two through
 * RequestAppQuit ahead of a quit, the last through an atexit handler.
 */
#include "engine/app/app_loop.hpp"

#include <signal.h>

#include <cstdlib>
#include <utility>

#include "engine/storage/store_service.hpp"

namespace engine {

namespace {
volatile sig_atomic_t gQuitSignal = 0;
extern "C" void NoteQuitSignal(int) { gQuitSignal = 1; }

World* gExitWorld = nullptr;
void DeliverFocusLossAtExit() {
  World* world = std::exchange(gExitWorld, nullptr);
  // A quit already delivered has saved; a pending one has not, and goes with the focus loss.
  if (!world || world->quitRequested()) return;
  world->PostFocus(false);
  world->DeliverPostedNow();
  // No frame end comes to commit what the focus loss wrote.
  if (auto* stores = world->FindService<StoreService>(); stores && stores->store()) stores->store()->Commit();
}
}  // namespace

void LoseFocusOnExit(World* world) {
  // The static registers the handler once per process, however often the world is set or cleared.
  static const bool registered = std::atexit(DeliverFocusLossAtExit) == 0;
  (void)registered;
  gExitWorld = world;
}

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = NoteQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool TakeQuitSignal() {
  // Signals arriving between two calls merge into one true result.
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
  // The small slack absorbs rounding in the summed steps, which could otherwise cost an extra
  // frame.
  const double end = world.time.unscaledTime + seconds - 1e-9;
  LoseFocusOnExit(&world);
  while (!world.quitRequested()) {
    // The Step below delivers the quit, and that frame counts too: with `seconds` 0 the result is
    // 1.
    if ((seconds >= 0 && world.time.unscaledTime >= end) || TakeQuitSignal()) RequestAppQuit(world);
    if (beforeFrame) beforeFrame();
    world.Step();
    ++frames;
  }
  // Cleared so that a later exit does not reach a world already destroyed.
  LoseFocusOnExit(nullptr);
  return frames;
}

}  // namespace engine

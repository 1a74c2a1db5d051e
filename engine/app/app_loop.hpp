#pragma once
// The app's loops. On a desktop a closed window must not lose the session: the app delivers a
// focus loss first, as a phone does before it ends an app, and only then the quit.
#include <functional>

#include "engine/core/world.hpp"

namespace engine {

// Focus lost, then quit; both are delivered in the next frame's input phase.
void RequestAppQuit(World& world);

// SIGTERM, SIGINT and SIGHUP (a `kill`, Ctrl+C, a closed terminal) end the run as a closed
// window does instead of killing the process: the handler only notes the signal, and the loops
// turn it into RequestAppQuit at their next frame, so the game saves and exits normally.
// Installed before the window opens, so SDL leaves these signals to us.
void InstallQuitSignals();
// True once for each signal received since the last call.
bool TakeQuitSignal();

// While a world is set, a process that ends without coming back to its loop (a library that
// calls exit(): Xlib's default error handler does when the window is destroyed under it, by a
// window manager's kill or `xdotool windowclose`) first delivers a focus loss to the world, which
// is when the game saves. The loops set it while they run; null clears it.
void LoseFocusOnExit(World* world);

// Steps at the fixed step until `seconds` of unscaled time have passed (forever when negative)
// or a quit was delivered. A run that ends by time quits the same way a window close does.
// `beforeFrame` runs before each frame (scripted input). Returns the number of frames.
long RunHeadless(World& world, double seconds, const std::function<void()>& beforeFrame = {});

}  // namespace engine

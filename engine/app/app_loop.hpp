#pragma once
// The app's loops. On a desktop a closed window must not lose the session: the app delivers a
// focus loss first, as a phone does before it ends an app, and only then the quit.
#include <functional>

#include "engine/core/world.hpp"

namespace engine {

// Focus lost, then quit; both are delivered in the next frame's input phase.
void RequestAppQuit(World& world);

// Steps at the fixed step until `seconds` of unscaled time have passed (forever when negative)
// or a quit was delivered. A run that ends by time quits the same way a window close does.
// `beforeFrame` runs before each frame (scripted input). Returns the number of frames.
long RunHeadless(World& world, double seconds, const std::function<void()>& beforeFrame = {});

}  // namespace engine

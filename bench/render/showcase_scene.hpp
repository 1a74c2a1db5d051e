#pragma once
// A salon-like test scene built only from renderer primitives: a light floor, walls, chairs,
// counters, plants and capsule-and-sphere characters, with shadows, sparkles, a guide arrow, a
// vignette and a HUD. The benchmark draws it, and `bench_render --screenshot=FILE` saves it.
#include <string>

#include "engine/render/render_frame.hpp"

namespace showcase {

// Adds props until the frame holds `primitives` mesh draws (at least one salon's worth) and
// `uiElements` UI commands (at least the HUD), for a `width` x `height` screen.
engine::RenderFrame BuildScene(int primitives, int uiElements, int width, int height);

}  // namespace showcase

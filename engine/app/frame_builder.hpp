#pragma once
// The one place a world becomes a picture. The window, the offscreen screenshot and the tests
// that read pixels all go through BuildRenderFrame (and DrawWorld), so what a test checks is what
// a player sees.
//
// Guarantees. A frame holds, from the world as the last Frame left it: the main camera's view
// (a default view over the origin without one), every enabled Shape with its body's pose, moved
// by the DrawOffsets above it, and its blob shadow, the faint previews of ShapeGhosts, every live
// particle, the first guide arrow that draws, the active volume's vignette, and the UI of every
// canvas, projected with the same camera. It also hands that projection to the UiSystem, so the
// pointer hits what is drawn.
//
// Assumes. Called between frames, on the main thread; `size` is the drawable size in pixels.
#include <glm/glm.hpp>

#include "engine/core/world.hpp"
#include "engine/render/render_frame.hpp"

namespace engine {

class Renderer;

// Fills `frame` (everything in it is replaced) with what `world` shows on a `size` screen.
void BuildRenderFrame(World& world, glm::ivec2 size, RenderFrame& frame);

// Builds the frame and draws it, with the world's Dear ImGui panels over it, into the renderer's
// window; read the pixels (Window::ReadPixels) before swapping.
void DrawWorld(World& world, Renderer& renderer, glm::ivec2 size, RenderFrame& frame);

}  // namespace engine

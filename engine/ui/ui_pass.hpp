#pragma once
// The UI pass: lays out every canvas and produces what is drawn and what the pointer can hit.
//
// What it guarantees. Canvases come in painting order: world-space canvases, then camera
// canvases (nearer planes later), then overlays, each group by `sortingOrder` and then by the
// order the canvases were enabled in. Inside a canvas, objects come in hierarchy order, parents
// before children, so children paint over their parents; inactive objects and their subtrees,
// disabled Canvas components and disabled Image/Text components are left out. Alpha is the
// colour's alpha times every enabled CanvasGroup above (and on) the element.
//
// What it assumes. Screen canvases use the screen size given; world canvases need a projection
// (world point to screen pixels, y down, nullopt when the point is behind the camera) and are
// skipped without one. A world canvas's rects are projected corner by corner and drawn as the
// screen box around the corners, which is exact for canvases facing the camera.
//
// The algorithm. One depth-first walk per canvas. Each element's rect comes from its UiRect and
// the parent's rect (or from the parent's LayoutGroup), in the canvas units of its own unscaled
// frame; an accumulated per-axis scale and offset (the transforms' local scales about each
// pivot) maps it to the canvas's displayed units, and the canvas maps those to pixels. The walk
// writes each element's pivot back into its transform (see UiRect) after folding in any move made
// through the transform since the last pass.
//
// The data. Draw commands and hit targets go into flat vectors; hit targets point at objects
// for the caller's immediate use only, within the same phase.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/ui_box.hpp"
#include "engine/ui/ui_draw_list.hpp"

namespace engine {

class World;
class GameObject;

using WorldToScreenFn = std::function<std::optional<Vec2>(Vec3)>;

// An element the pointer can land on, in painting order.
struct UiHitTarget {
  UiBox box;                     // screen pixels, y down
  GameObject* object = nullptr;  // valid until objects change
  bool interactable = true;      // no canvas group above it locks it
  bool catchesPointer = true;    // it holds a pointer target (image, button, joystick)
};

// Lays out and collects; either output may be null.
void RunUiPass(World& world, Vec2 screenSize, const WorldToScreenFn& worldToScreen, UiDrawList* draw,
               std::vector<UiHitTarget>* hits);

// Appends this frame's UI draw commands to `out`.
void CollectUiDrawList(World& world, Vec2 screenSize, const WorldToScreenFn& worldToScreen, UiDrawList& out);

}  // namespace engine

#pragma once
// The root of a UI tree. Every UI element below it (objects with a UiRect) is laid out in the
// canvas's space and drawn with it.
//   ScreenOverlay  canvas units are pixels (times the scale factor), drawn over everything.
//   CameraCanvas   laid out like an overlay, drawn as if on a plane `planeDistance` in front of
//                  `worldCamera`: under the overlays, nearer planes over farther ones. Its
//                  elements' transforms hold screen pixels, as an overlay's do.
//   WorldSpace     the canvas object's transform places the rect in the world (its UiRect gives
//                  the size in canvas units, its scale the world size of a unit); it is
//                  projected through the camera function the UI pass is given.
// With a reference resolution the scale factor blends width and height ratios geometrically,
// so a layout made for a phone keeps its proportions in a desktop window.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Canvas : public Component {
 public:
  enum class RenderMode : uint8_t { ScreenOverlay, CameraCanvas, WorldSpace };

  RenderMode renderMode = RenderMode::ScreenOverlay;
  Ref<Component> worldCamera;  // the camera component a camera canvas faces (none: an overlay)
  float planeDistance = 100.0f;
  int sortingOrder = 0;             // higher draws on top among canvases of one mode
  Vec2 referenceResolution{0.0f};   // 0: one canvas unit per pixel
  float matchWidthOrHeight = 0.5f;  // 0 follows the width ratio, 1 the height ratio
  // WorldSpace only: while any of it is on screen, its picture slides to lie whole inside the
  // screen less `screenMargin` (pixels: left, top, right, bottom), so a board near an edge or
  // under the screen's own overlays stays readable. Wholly off screen it is left where it is.
  bool keepOnScreen = false;
  Vec4 screenMargin{0.0f};
  // WorldSpace only: a picture taller than this many pixels (a board right under a close camera)
  // is drawn smaller about its own point, text and all; 0 never shrinks it.
  float maxScreenHeight = 0.0f;

  // Pixels per canvas unit of a screen canvas on a screen of this size.
  float ScaleFactor(Vec2 screenSize) const;
  bool isScreenSpace() const { return renderMode != RenderMode::WorldSpace; }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine

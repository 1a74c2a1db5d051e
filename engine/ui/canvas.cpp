/*
 * Computes the canvas scale and registers enabled canvases with the UiSystem.
 */
#include "engine/ui/canvas.hpp"

#include <cmath>

#include "engine/core/world.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

// Averages in log space, so opposite ratios cancel: at match 0.5, twice the width and half the
// height give 1, not 1.25.
float Canvas::ScaleFactor(Vec2 screenSize) const {
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  if (screenSize.x <= 0.0f || screenSize.y <= 0.0f) return 1.0f;
  const float logWidth = std::log2(screenSize.x / referenceResolution.x);
  const float logHeight = std::log2(screenSize.y / referenceResolution.y);
  return std::exp2(Lerp(logWidth, logHeight, Clamp01(matchWidthOrHeight)));
}

void Canvas::OnEnable() { world().Service<UiSystem>().AddCanvas(*this); }

void Canvas::OnDisable() {
  if (UiSystem* ui = world().FindService<UiSystem>()) ui->RemoveCanvas(*this);
}

}  // namespace engine

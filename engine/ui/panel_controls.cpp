/*
 * Holds the logic of the controls apart from their drawing. State is stored before the event is
 * raised, so a listener reads the new value, and setting an unchanged value raises nothing.
 */
#include "engine/ui/panel_controls.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void PanelButton::Click() {
  if (!isActiveAndEnabled()) return;
  onClick.Invoke();
}

void ModalWindow::Open() { SetOpen(true); }
void ModalWindow::Close() { SetOpen(false); }

void ModalWindow::SetOpen(bool open) {
  if (open_ == open) return;
  open_ = open;
  onOpenChanged.Invoke(open);
}

void RadialSlider::SetValue(float value) {
  // No number has no place on the dial; passing it on would poison whatever listens.
  if (std::isnan(value)) return;
  // The limits may be given in reverse, but std::clamp needs them in order.
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  const float v = std::clamp(value, lo, hi);
  if (v == currentValue) return;
  currentValue = v;
  displayedValue = v;
  onValueChanged.Invoke(v);
}

float RadialSlider::fraction() const {
  if (maxValue == minValue) return 0.0f;
  // Reversed limits work too: from 100 to 0, a shown 25 gives -75 / -100 = 0.75.
  return std::clamp((displayedValue - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

float RadialSlider::ValueAt(float fraction) const {
  return minValue + std::clamp(fraction, 0.0f, 1.0f) * (maxValue - minValue);
}

}  // namespace engine

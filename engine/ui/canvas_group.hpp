#pragma once
// Fades and locks a UI subtree: `alpha` multiplies the alpha of everything at and below this
// object (nested groups multiply); `interactable` false makes the buttons below ignore presses;
// `blocksRaycasts` false lets the pointer pass through the subtree to what lies under it.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  void SetAlpha(float value) { alpha = value; }
  float effectiveAlpha() const { return Clamp01(alpha); }
};

}  // namespace engine

#pragma once
// A text label in its UiRect. `fontSize` is in canvas units (pixels on an unscaled overlay).
#include <string>
#include <utility>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/ui_box.hpp"

namespace engine {

class Text : public Component {
 public:
  std::string text;
  float fontSize = 24.0f;
  Color color{1.0f};
  UiAlignment alignment = UiAlignment::MiddleCenter;
  bool raycastTarget = false;

  void SetText(std::string value) { text = std::move(value); }
};

}  // namespace engine

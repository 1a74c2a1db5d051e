#pragma once
// A coloured shape filling its UiRect. The sprite name only hints at the shape ("circle",
// "ring", "rounded" anywhere in the name; anything else is a plain rect): our sprites are drawn,
// not loaded. A sprite naming a pictogram (pictogram.hpp) draws that picture instead. The fill amount is kept
// within 0..1, so code may add to it without checking.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/ui_draw_list.hpp"

namespace engine {

class Image : public Component {
 public:
  Color color{1.0f};
  std::string sprite;
  UiFillMethod fillMethod = UiFillMethod::None;
  bool raycastTarget = true;  // catches the pointer (and hides what lies under it)

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float value) { fillAmount_ = Clamp01(value); }

  // The shape the sprite name asks for.
  UiDrawShape Shape() const;

 private:
  friend void RegisterUiTypes();
  float fillAmount_ = 1.0f;
};

}  // namespace engine

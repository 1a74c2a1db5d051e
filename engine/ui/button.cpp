/*
 * Applies the button's own state to clicks and tints; when tinting, disabled wins over pressed.
 */
#include "engine/ui/button.hpp"

namespace engine {

void Button::Click() {
  if (canClick()) onClick.Invoke();
}

Color Button::Tint(bool groupInteractable) const {
  if (!interactable || !groupInteractable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

}  // namespace engine

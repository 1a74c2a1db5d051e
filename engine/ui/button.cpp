/*
 * Invokes onClick only while CanClick() holds, and picks the tint, disabled before pressed.
 */
#include "engine/ui/button.hpp"

namespace engine {

void Button::Click() {
  if (CanClick()) onClick.Invoke();
}

Color Button::Tint(bool groupInteractable) const {
  if (!interactable || !groupInteractable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

}  // namespace engine

#pragma once
// A pressable area. It clicks when the pointer goes down over it and comes up over it, while the
// component is enabled on an active object, `interactable` is set and no canvas group above it
// locks it. An Image on the same object is tinted by the button's state.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ui_event.hpp"

namespace engine {

class Button : public Component {
 public:
  UiEvent<> onClick;
  bool interactable = true;
  Color normalColor{1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Whether a press and release would click it now (canvas groups are the UI pass's part).
  bool canClick() const { return isActiveAndEnabled() && interactable; }
  // Clicks as a tap on it would (scripts, tests); nothing when it cannot click.
  void Click();
  bool pressed() const { return pressed_; }
  // The tint for an Image on this object.
  Color Tint(bool groupInteractable) const;

  void OnDisable() override { pressed_ = false; }

 private:
  friend class UiSystem;
  bool pressed_ = false;
};

}  // namespace engine

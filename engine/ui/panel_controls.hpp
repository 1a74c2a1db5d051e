#pragma once
// A small pack of tester-panel controls drawn with Dear ImGui over the game: a button with a
// click event, a modal window with an open flag, a radial slider (a dial) with a value-changed
// event, and a line of text. They are components like any other, so a scene places and wires them, and their
// logic (Click, Open/Close, SetValue) runs the same headless, where nothing is drawn.
//
// Drawing (panel_controls_draw.hpp): every active PanelButton that is not inside a ModalWindow is
// drawn on its own at its screen anchor; every open ModalWindow is drawn centred, with the
// controls of its subtree inside it in hierarchy order. Disabled components are not drawn.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ui_event.hpp"

namespace engine {

class PanelButton : public Component {
 public:
  std::string label = "Button";
  Vec2 anchor{0.0f};  // screen position of a free button, 0..1 of the screen (0,0 top-left)
  Vec2 size{0.0f};    // pixels; 0 fits the label
  UiEvent<> onClick;

  // Clicks as a tap would: nothing while the component is disabled or its object inactive.
  void Click();
};

// A line of text, wrapped to the window's width; its colour sets it apart (a warning in red).
class PanelText : public Component {
 public:
  std::string text;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
};

class ModalWindow : public Component {
 public:
  std::string title = "Window";
  Vec2 size{360.0f, 420.0f};
  UiEvent<bool> onOpenChanged;  // true when opened, false when closed

  bool isOpen() const { return open_; }
  void Open();
  void Close();

 private:
  void SetOpen(bool open);
  bool open_ = false;
};

class RadialSlider : public Component {
 public:
  std::string label = "Value";
  float minValue = 0.0f;
  float maxValue = 100.0f;
  float currentValue = 0.0f;    // the value the slider holds
  float displayedValue = 0.0f;  // the value its face shows; UpdateUI brings it to currentValue
  float diameter = 120.0f;      // pixels
  UiEvent<float> onValueChanged;

  // Takes the value kept within [minValue, maxValue]; raises onValueChanged when it changed. A
  // NaN is ignored.
  void SetValue(float value);
  // Shows the current value on the dial's face.
  void UpdateUI() { displayedValue = currentValue; }
  // Where the value sits on the dial, 0 at the minimum, 1 at the maximum.
  float fraction() const;
  // The value of a point on the dial turned `fraction` of the way round (clamped to 0..1).
  float ValueAt(float fraction) const;
};

}  // namespace engine

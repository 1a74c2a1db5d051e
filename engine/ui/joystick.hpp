#pragma once
// The on-screen joystick. Its UiRect is the touch area: a press anywhere in it takes the
// pointer, raises the class-wide `OnClick`, and (unless Fixed) puts the base under the finger;
// dragging moves the knob up to `handleRange` base radii away, and the value is the knob's
// offset over that reach (x right, y up, length at most 1; below `deadZone` it reads 0). Lifting
// the finger, `Release()` or deactivating the object zero it.
//
// While no finger drags it the value comes, in this order, from a scripted value set on the
// joystick, one set on Input (scripts), and the keys (WASD, arrows) or the gamepad stick, so a
// desktop player walks with the keyboard. The knob is drawn wherever the value puts it.
//   Fixed     the base stays at `restPosition` of the area.
//   Floating  the base jumps to the press point and stays there while dragging.
//   Dynamic   like Floating, and the base follows a finger that drags past the reach.
#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/ui_box.hpp"

namespace engine {

class Joystick : public Component {
 public:
  enum class Type : uint8_t { Fixed, Floating, Dynamic };

  // Raised on every press that the joystick takes (pointer down in its area).
  static Event<> OnClick;

  Type joystickType = Type::Floating;
  float handleRange = 1.0f;  // knob reach in base radii
  float deadZone = 0.0f;
  float baseRadius = 110.0f;  // canvas units
  float knobRadius = 45.0f;
  Color baseColor{1.0f, 1.0f, 1.0f, 0.35f};
  Color knobColor{1.0f, 1.0f, 1.0f, 0.85f};
  Vec2 restPosition{0.5f, 0.5f};  // where the idle base sits, fractions of the area (y up)
  bool hideWhenIdle = false;
  bool useKeyboard = true;

  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }
  Vec2 Direction() const;
  // As if the finger had been lifted: the value and the knob read zero until touched again.
  void Release();
  // Overrides every other source until cleared (tests, scripts).
  void SetScriptedInput(std::optional<Vec2> value) { scripted_ = value; }
  bool dragging() const { return dragging_; }

  // Driven by the UI system with screen pixels (y down).
  void BeginDrag(Vec2 pointer);
  void Drag(Vec2 pointer);
  void EndDrag() { Release(); }

  // Where the base and knob are drawn, screen pixels; valid after a UI pass.
  Vec2 baseScreenPosition() const;
  Vec2 KnobScreenPosition() const;
  float baseRadiusPixels() const { return baseRadius * pixelsPerUnit_; }
  float knobRadiusPixels() const { return knobRadius * pixelsPerUnit_; }

  // The UI pass tells the joystick where its area is on screen.
  void SetScreenArea(const UiBox& area, float pixelsPerUnit) {
    area_ = area;
    pixelsPerUnit_ = pixelsPerUnit;
  }
  const UiBox& screenArea() const { return area_; }

  void OnDisable() override { Release(); }

 private:
  Vec2 restPoint() const;
  float reachPixels() const { return baseRadius * handleRange * pixelsPerUnit_; }

  std::optional<Vec2> scripted_;
  Vec2 input_{0.0f};
  Vec2 base_{0.0f};  // screen pixels, while dragging
  bool dragging_ = false;
  UiBox area_{};
  float pixelsPerUnit_ = 1.0f;
};

}  // namespace engine

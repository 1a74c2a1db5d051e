/*
 * Turns pointer positions into a stick value, x right and y up, no longer than 1. BeginDrag places
 * the base and runs Drag, which stores the value; Direction chooses between it and the other
 * sources, and KnobScreenPosition maps the choice back to y-down pixels.
 */
#include "engine/ui/joystick.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

namespace engine {

Event<> Joystick::OnClick;

namespace {

Vec2 ClampLength(Vec2 v) {
  const float len = glm::length(v);
  return len > 1.0f ? v / len : v;
}

}  // namespace

Vec2 Joystick::Direction() const {
  if (scripted_) return ClampLength(*scripted_);
  const Input* input = gameObject().world().FindService<Input>();
  if (input && input->scriptedJoystick()) return ClampLength(*input->scriptedJoystick());
  if (dragging_) return input_;
  if (input && useKeyboard) return ClampLength(input->MovementAxes());
  return Vec2(0.0f);
}

void Joystick::Release() {
  dragging_ = false;
  input_ = Vec2(0.0f);
}

Vec2 Joystick::restPoint() const {
  // restPosition is y up like anchors; the area is in screen pixels, y down.
  return {area_.min.x + restPosition.x * area_.size().x, area_.max.y - restPosition.y * area_.size().y};
}

void Joystick::BeginDrag(Vec2 pointer) {
  dragging_ = true;
  base_ = joystickType == Type::Fixed ? restPoint() : pointer;
  input_ = Vec2(0.0f);
  // Listeners run while the value is still zero. If one calls Release, the Drag below returns at
  // once because dragging_ is cleared.
  OnClick.Invoke();
  Drag(pointer);
}

void Joystick::Drag(Vec2 pointer) {
  if (!dragging_) return;
  const float reach = reachPixels();
  if (reach <= 0.0f) {
    input_ = Vec2(0.0f);
    return;
  }
  Vec2 offset{pointer.x - base_.x, base_.y - pointer.y};  // y up
  float len = glm::length(offset) / reach;
  if (len > 1.0f) {
    if (joystickType == Type::Dynamic) {
      // Drag the base along so the knob stays at the rim under the finger.
      const Vec2 excess = offset * (1.0f - 1.0f / len);
      // With a reach of 100 and the finger 150 to the right, len is 1.5, excess is 50 and the base
      // moves 50 right.
      base_ += Vec2(excess.x, -excess.y);
    }
    offset /= len;
    len = 1.0f;
  }
  // Nothing is rescaled past the dead zone: at 0.2 the value steps from 0 straight to 0.2.
  input_ = len < deadZone ? Vec2(0.0f) : offset / reach;
}

Vec2 Joystick::baseScreenPosition() const { return dragging_ ? base_ : restPoint(); }

Vec2 Joystick::KnobScreenPosition() const {
  const Vec2 d = Direction() * reachPixels();
  const Vec2 base = baseScreenPosition();
  return {base.x + d.x, base.y - d.y};
}

}  // namespace engine

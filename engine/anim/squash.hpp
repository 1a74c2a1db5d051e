#pragma once
// Squash and stretch for a moment, drawn through the object's DrawOffset (added at creation when
// missing), so the object's own scale, which tweens and the game may be moving, is left alone.
//
// Guarantees. Play(amount, seconds) squashes the drawing along the object's up axis by `amount`
// (0.2: a fifth flatter; negative: taller) and widens it to keep the volume, swings once past
// rest the other way, smaller, and settles exactly at rest after `seconds`. A new Play starts
// over from the current frame. Switching the object off ends the squash at rest.
// Assumes. Main thread; advanced by game time in the late tick.
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {

class DrawOffset;

class Squash : public Component {
 public:
  void Play(float amount, float seconds);
  bool playing() const { return playing_; }

  // The squash over normalised time t in [0, 1], in units of the amount: 0 at both ends, its
  // peak of 1 early, then a smaller swing the other way.
  static float Curve(float t);
  // Scale that squashes by `amount` along y and keeps the volume (x * y * z == 1).
  static Vec3 VolumeKeeping(float amount);

  void OnCreate() override;
  void OnLateUpdate() override;
  void OnDisable() override;

 private:
  void Rest();
  Ref<DrawOffset> offset_;
  float amount_ = 0.0f;
  float duration_ = 0.0f;
  float elapsed_ = 0.0f;
  bool playing_ = false;
};

}  // namespace engine

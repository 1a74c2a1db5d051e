/*
 * Play arms a timer, and each late update turns the elapsed share of the duration into a scale
 * through Curve and VolumeKeeping and writes it to the DrawOffset found or added in OnCreate. The
 * offset's whole scale is overwritten, so a value set there by other code is lost.
 */
#include "engine/anim/squash.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/draw_offset.hpp"
#include "engine/core/world.hpp"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Three half-swings fading with (1 - t)^2; the first one's peak, to bring it to 1.
float RawCurve(float t) { return (1.0f - t) * (1.0f - t) * std::sin(3.0f * kPi * t); }
const float kPeak = [] {
  float best = 0.0f;
  for (int i = 0; i <= 2000; ++i) best = std::max(best, RawCurve(static_cast<float>(i) / 2000.0f));
  return best;
}();

}  // namespace

float Squash::Curve(float t) {
  if (t <= 0.0f || t >= 1.0f) return 0.0f;
  return RawCurve(t) / kPeak;
}

Vec3 Squash::VolumeKeeping(float amount) {
  // Never flattened to nothing nor turned inside out, whatever the amount asked.
  const float y = std::clamp(1.0f - amount, 0.2f, 5.0f);
  // Two sides share the change: amount 0.2 gives y = 0.8 and side = 1.118, and 1.118 * 0.8 * 1.118
  // = 1.
  const float side = 1.0f / std::sqrt(y);
  return {side, y, side};
}

void Squash::OnCreate() {
  DrawOffset* d = GetComponent<DrawOffset>();
  if (!d) d = &gameObject().AddComponent<DrawOffset>();
  offset_ = d;
}

void Squash::Play(float amount, float seconds) {
  amount_ = amount;
  duration_ = seconds;
  elapsed_ = 0.0f;
  // A zero amount or a duration of zero or less cancels a running squash; it also keeps
  // OnLateUpdate from dividing by zero.
  playing_ = seconds > 0.0f && amount != 0.0f;
  if (!playing_) Rest();
}

void Squash::OnLateUpdate() {
  if (!playing_) return;
  elapsed_ += static_cast<float>(world().time.deltaTime);
  if (elapsed_ >= duration_) {
    Rest();
    return;
  }
  if (DrawOffset* d = offset_.Get()) d->scale = VolumeKeeping(amount_ * Curve(elapsed_ / duration_));
}

void Squash::OnDisable() { Rest(); }

void Squash::Rest() {
  playing_ = false;
  if (DrawOffset* d = offset_.Get()) d->scale = Vec3(1.0f);
}

}  // namespace engine

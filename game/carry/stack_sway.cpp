/*
 * Turns the horizontal movement of its object into a springy lean of the picture. Each late update
 * derives velocity and acceleration from successive positions, pushes a damped spring the opposite
 * way and writes the result to a DrawOffset, leaving the transform alone.
 */
#include "game/carry/stack_sway.hpp"

#include <algorithm>

#include "engine/anim/draw_offset.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"

namespace game {

namespace {

engine::Vec3 Flat(engine::Vec3 v) { return {v.x, 0.0f, v.z}; }

engine::Vec3 ClampLength(engine::Vec3 v, float most) {
  const float len = glm::length(v);
  return len > most && len > 0.0f ? v * (most / len) : v;
}

}  // namespace

void StackSway::OnCreate() {
  engine::DrawOffset* d = GetComponent<engine::DrawOffset>();
  if (!d) d = &gameObject().AddComponent<engine::DrawOffset>();
  offset_ = d;
}

void StackSway::OnEnable() { Restart(); }

void StackSway::Restart() {
  spring_.Reset();
  seen_ = 0;
  if (engine::DrawOffset* d = offset_.Get()) d->lean = engine::Vec3(0.0f);
}

void StackSway::OnLateUpdate() {
  const float dt = static_cast<float>(world().time.deltaTime);
  if (!(dt > 0.0f)) return;
  const engine::Vec3 p = Flat(transform().position());
  engine::Vec3 push(0.0f);
  // A step longer than kJump counts as a teleport: measuring starts over, so it gives no push.
  if (seen_ > 0 && glm::length(p - lastPosition_) > kJump) seen_ = 0;
  const engine::Vec3 v = seen_ > 0 ? (p - lastPosition_) / dt : engine::Vec3(0.0f);
  // Acceleration needs two measured velocities, so the first two frames only collect. At a dt of
  // 0.02, going from rest to 0.02 units a frame is a velocity of 1 and an acceleration of 50
  // before the clamp.
  if (seen_ > 1) push = -ClampLength((v - lastVelocity_) / dt, kMaxAcceleration) * response;
  lastPosition_ = p;
  lastVelocity_ = v;
  seen_ = std::min(seen_ + 1, 2);

  spring_.Step(push, stiffness, damping, dt);
  spring_.value = ClampLength(Flat(spring_.value), maxLean);
  // Without a push, a tiny remainder is cut to zero so the stack comes fully to rest.
  if (push == engine::Vec3(0.0f) && glm::length(spring_.value) < kRest &&
      glm::length(spring_.velocity) < kRest)
    spring_.Reset();
  if (engine::DrawOffset* d = offset_.Get()) {
    d->lean = spring_.value;
    d->bendHeight = height;
  }
}

void RegisterStackSwayType() {
  engine::RegisterComponent<StackSway>("StackSway")
      .Field("stiffness", &StackSway::stiffness)
      .Min(0.0)
      .Field("damping", &StackSway::damping)
      .Min(0.0)
      .Field("response", &StackSway::response)
      .Field("maxLean", &StackSway::maxLean)
      .Min(0.0)
      .Field("height", &StackSway::height)
      .Min(0.01);
}

}  // namespace game

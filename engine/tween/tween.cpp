/*
 * Turns each tween request into a filled-in Tween and hands it to a TweenSystem, which returns the
 * handle. Transform tweens pass through StartOn, which stamps the object's id as target and uses
 * the service of that object's world. Free values join the current world instead, and yield a
 * default handle when there is none. Apart from Float, the start value is left for the system to
 * read once the delay is over. Handle methods look their system up by serial on each call, so they
 * do nothing once it is gone.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {

namespace {

TweenSystem& SystemOf(Transform& t) { return t.gameObject().world().Service<TweenSystem>(); }

// Free values have no object to find their world by: they join the live world.
TweenSystem* CurrentSystem() {
  World* w = World::Current();
  return w ? &w->Service<TweenSystem>() : nullptr;
}

TweenHandle StartOn(Transform& t, Tween init, const TweenExtra& extra = {}) {
  // Must be set before Start, which asserts that a transform tween names a game object and caches
  // the pointer the id resolves to.
  init.target = t.gameObject().objectId();
  return SystemOf(t).Start(init, extra);
}

Tween Make(TweenKind kind, float duration, bool local = false) {
  Tween t;
  t.kind = kind;
  t.duration = duration;
  // Start masks the flags it is given, so a new flag set on an init has to be added to that mask
  // too or it is lost.
  if (local) t.flags |= Tween::kLocal;
  return t;
}

TweenHandle Position(Transform& t, Vec3 to, float duration, bool local) {
  Tween init = Make(TweenKind::Move, duration, local);
  init.line.to = to;
  return StartOn(t, init);
}

TweenHandle JumpTo(Transform& t, Vec3 to, float power, int jumps, float duration, bool local) {
  Tween init = Make(TweenKind::Jump, duration, local);
  init.line.to = to;
  init.line.power = power;
  // With a count of 0 the arc height is 0 at every progress, and the jump would be a flat slide.
  init.line.count = std::max(1, jumps);
  return StartOn(t, init);
}

TweenHandle Turn(Transform& t, Vec3 euler, float duration, RotateMode mode, bool local) {
  // Mixing Euler angles keeps whole turns: 0 to 960 passes 480 at half progress. As a quaternion
  // 960 degrees is the same orientation as 240, which slerp reaches by turning 120 the other way.
  if (mode == RotateMode::FastBeyond360) {
    Tween init = Make(TweenKind::RotateEuler, duration, local);
    init.line.to = euler;
    return StartOn(t, init);
  }
  Tween init = Make(TweenKind::Rotate, duration, local);
  // Only fills the field: Capture replaces it with the actual rotation when the tween starts.
  init.turn.from = Quat(1, 0, 0, 0);
  init.turn.to = EulerToQuat(euler);
  return StartOn(t, init);
}

TweenHandle ScaleAxis(Transform& t, int axis, float to, float duration) {
  Tween init = Make(TweenKind::ScaleAxis, duration);
  init.axis = static_cast<uint8_t>(axis);
  // The other two components are never read, since Apply writes this axis alone; `axis` must be 0,
  // 1 or 2.
  init.line.to[axis] = to;
  return StartOn(t, init);
}

TweenHandle FieldTween(float* value, const Object* owner, float to, float duration, bool clamp) {
  TweenSystem* system = CurrentSystem();
  if (!system || !value) return {};
  Tween init = Make(TweenKind::Field, duration);
  init.line.to.x = to;
  // With an owner, the tween is dropped before the pointer is written once that object is gone.
  // Without one nothing is checked, so the float must outlive the tween.
  if (owner) init.target = owner->objectId();
  // Clamps the mixed value, not the progress: from 0 to 1.5 the field reaches 1 at two thirds and
  // stays there.
  if (clamp) init.flags |= Tween::kClamp01;
  TweenExtra extra;
  extra.field = value;
  return system->Start(init, extra);
}

}  // namespace

// ---- handle --------------------------------------------------------------------------------------

TweenHandle TweenHandle::SetEase(Ease ease) const {
  if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->SetEase(*this, ease);
  return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
  // Stored as negative elapsed time, so a second call replaces the first delay: 0.1 puts elapsed
  // at -0.1, and a 0.5 tween ends 0.6 from now.
  if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->SetDelay(*this, seconds);
  return *this;
}

TweenHandle TweenHandle::OnComplete(TweenCallback callback) const {
  if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->SetOnComplete(*this, std::move(callback));
  return *this;
}

TweenHandle TweenHandle::SetIgnoreTimeScale(bool ignore) const {
  if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->SetIgnoreTimeScale(*this, ignore);
  return *this;
}

TweenHandle TweenHandle::SetLink(const Object& owner) const {
  // A tween holds one link: a later call replaces the earlier one, while the target is still
  // checked as well.
  if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->SetLink(*this, owner);
  return *this;
}

void TweenHandle::Kill(bool complete) const {
  // Completing a tween still in its delay captures its start first; the callback then runs inside
  // this call. If its target is gone, it is released without one.
  if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->Kill(*this, complete);
}

bool TweenHandle::IsActive() const {
  const TweenSystem* s = TweenSystem::FromSerial(system_);
  return s && s->IsActive(*this);
}

// ---- free functions ------------------------------------------------------------------------------

namespace Tweens {

TweenHandle Move(Transform& t, Vec3 to, float duration) { return Position(t, to, duration, false); }
TweenHandle LocalMove(Transform& t, Vec3 to, float duration) { return Position(t, to, duration, true); }

TweenHandle Jump(Transform& t, Vec3 to, float jumpPower, int numJumps, float duration) {
  return JumpTo(t, to, jumpPower, numJumps, duration, false);
}
TweenHandle LocalJump(Transform& t, Vec3 to, float jumpPower, int numJumps, float duration) {
  return JumpTo(t, to, jumpPower, numJumps, duration, true);
}

TweenHandle MoveTowardsTarget(Transform& follower, Transform& target, float duration) {
  TweenExtra extra;
  extra.followed = target.gameObject().objectId();
  return StartOn(follower, Make(TweenKind::Follow, duration), extra);
}

TweenHandle JumpTowardsTarget(Transform& follower, Transform& target, float jumpPower, float duration) {
  TweenExtra extra;
  extra.followed = target.gameObject().objectId();
  Tween init = Make(TweenKind::Follow, duration);
  init.line.power = jumpPower;
  // One parabola, 4e(1 - e) times the power: with power 2 the follower is 1.5 above the line at e
  // = 0.25 and back on it at the end.
  init.line.count = 1;
  return StartOn(follower, init, extra);
}

TweenHandle Rotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode) {
  return Turn(t, eulerTo, duration, mode, false);
}
TweenHandle LocalRotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode) {
  return Turn(t, eulerTo, duration, mode, true);
}

TweenHandle LookAt(Transform& t, Vec3 worldPoint, float duration) {
  Tween init = Make(TweenKind::LookAt, duration);
  // Kept as a point because the orientation depends on where the object stands at the start;
  // Capture converts it then, or keeps the current rotation if the two coincide.
  init.line.to = worldPoint;
  return StartOn(t, init);
}

TweenHandle Scale(Transform& t, float to, float duration) { return Scale(t, Vec3(to), duration); }
TweenHandle Scale(Transform& t, Vec3 to, float duration) {
  Tween init = Make(TweenKind::Scale, duration);
  init.line.to = to;
  return StartOn(t, init);
}
TweenHandle ScaleX(Transform& t, float to, float duration) { return ScaleAxis(t, 0, to, duration); }
TweenHandle ScaleY(Transform& t, float to, float duration) { return ScaleAxis(t, 1, to, duration); }
TweenHandle ScaleZ(Transform& t, float to, float duration) { return ScaleAxis(t, 2, to, duration); }

TweenHandle PunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  Tween init = Make(TweenKind::Punch, duration);
  // An offset from the start scale, not an end scale. With vibrato 10, duration 0.5 and elasticity
  // 1 there are 5 segments, peaking at 1, -0.75, 0.5 and -0.25 times the punch before 0.
  init.line.to = punch;
  // Out and back at the least; more swings the longer and livelier the punch.
  init.line.count = std::max(2, static_cast<int>(static_cast<float>(vibrato) * std::max(0.0f, duration)));
  init.line.power = std::clamp(elasticity, 0.0f, 1.0f);
  return StartOn(t, init);
}

TweenHandle Float(float from, float to, float duration, std::function<void(float)> setter) {
  TweenSystem* system = CurrentSystem();
  if (!system || !setter) return {};
  Tween init = Make(TweenKind::Value, duration);
  init.line.from.x = from;
  init.line.to.x = to;
  return system->Start(init, {}, std::move(setter));
}

TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
  TweenSystem* system = CurrentSystem();
  if (!system || !setter || !getter) return {};
  Tween init = Make(TweenKind::Value, duration);
  init.line.to.x = to;
  // Makes Capture call the getter once, after the delay; without the flag the getter would go
  // unused.
  init.flags |= Tween::kReadStart;
  return system->Start(init, {}, std::move(setter), std::move(getter));
}

TweenHandle To(float* value, const Object* owner, float to, float duration) {
  return FieldTween(value, owner, to, duration, false);
}

TweenHandle Fill(float* fillAmount, const Object* owner, float to, float duration) {
  return FieldTween(fillAmount, owner, to, duration, true);
}

void Kill(TweenHandle handle, bool complete) { handle.Kill(complete); }
bool IsActive(TweenHandle handle) { return handle.IsActive(); }

int KillTweensOf(Transform& t, bool complete) {
  TweenSystem* s = t.gameObject().world().FindService<TweenSystem>();
  // Also ends tweens linked to this object or following it, not just those that move it.
  return s ? s->KillTweensOf(t.gameObject(), complete) : 0;
}

int KillTweensOf(const Object& object, bool complete) {
  // The object is not asked for its world, so only tweens in the current one are found and
  // counted.
  World* w = World::Current();
  TweenSystem* s = w ? w->FindService<TweenSystem>() : nullptr;
  return s ? s->KillTweensOf(object, complete) : 0;
}

}  // namespace Tweens
}  // namespace engine

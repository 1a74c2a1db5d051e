#pragma once
// Tweens: a transform or a value moves to an end value over a duration along an ease curve.
//
// Guarantees. Tweens advance in the tween phase of the frame (after routines and delays,
// before late ticks), by game time unless told to ignore the time scale. A tween made at game
// time T ends in the first tween phase after it was made at which T + delay + duration has been
// reached, the same rule as a routine's wait; so a zero-duration tween completes at the next
// tween phase, never inside the call that made it. A tween reads its start value when it starts,
// after its delay, writes its end value exactly when it completes, then runs its completion
// callback in that same phase; tweens completing in one frame call back in the order they were
// started. Tweens run on inactive objects. A tween whose target object is gone (destroys land at
// the end of the frame) is dropped silently at the next phase, with no callback. Killing does not
// complete unless asked. Callbacks and value setters may start and kill tweens, their own
// included.
//
// Assumptions. Main thread only. Targets are held as object ids and checked every frame, so a
// tween never touches a destroyed object; callables are not checked: link a value tween to the
// object its setter reaches into (SetLink), or keep the object alive.
//
// Algorithm. Each phase walks the tweens in creation order: drop the dead, add the frame's delta
// to the elapsed time, skip those still in their delay, capture start values of those just
// starting, evaluate the ease and write the value. A tween in mid-flight takes a short path
// (one target check, one ease, one write); starts, ends, deaths and callables take the long one.
// Tweens made during the phase are appended and first advanced in the next phase, so a callback
// chain can never spin inside one frame.
//
// Data. One flat vector of 64-byte Tween slots (what the walk reads) with a free list and a
// generation per slot: handles carry the generation, so a stale handle never reaches a reused
// slot. Beside it, parallel arrays for what few tweens need (followed object, link, value
// pointer) and for the callables, touched only when they run. A dense list of {slot, generation}
// in creation order is compacted in place each phase. Once warm a frame allocates nothing.
//
// Example:
//   Tweens::LocalJump(item.transform(), {0, 0.4f, 0}, 1.5f, 1, 0.3f)
//       .SetEase(Ease::OutQuad)
//       .OnComplete([this] { OnPickupFinish(); });
//   Tweens::Rotate(mesh, {0, 960, 0}, 1.2f, RotateMode::FastBeyond360);
//   TweenHandle punch = Tweens::PunchScale(t, Vec3(0.15f), 0.2f);
//   Tweens::Kill(punch);
#include <functional>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween_handle.hpp"
#include "engine/tween/tween_system.hpp"

namespace engine {

enum class RotateMode : uint8_t {
  Fast,           // the shortest turn to the target orientation
  FastBeyond360,  // every degree of the Euler difference: 0 to 960 turns 960 degrees
};

namespace Tweens {

// Positions. World space unless Local.
TweenHandle Move(Transform& t, Vec3 to, float duration);
TweenHandle LocalMove(Transform& t, Vec3 to, float duration);
// Along the straight line to `to` (eased), plus `numJumps` vertical arcs of `jumpPower` each.
TweenHandle Jump(Transform& t, Vec3 to, float jumpPower, int numJumps, float duration);
TweenHandle LocalJump(Transform& t, Vec3 to, float jumpPower, int numJumps, float duration);
// Follows `target` as it moves: ends exactly where the target is at the end time.
TweenHandle MoveTowardsTarget(Transform& follower, Transform& target, float duration);
// The same chase with one arc of `jumpPower` on top: lands exactly where the target is at the end.
TweenHandle JumpTowardsTarget(Transform& follower, Transform& target, float jumpPower, float duration);

// Rotations, to Euler angles in degrees.
TweenHandle Rotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
TweenHandle LocalRotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
// Turns to face `worldPoint` (local +Z towards it) as seen from where the tween starts.
TweenHandle LookAt(Transform& t, Vec3 worldPoint, float duration);

// Local scale.
TweenHandle Scale(Transform& t, float to, float duration);
TweenHandle Scale(Transform& t, Vec3 to, float duration);
TweenHandle ScaleX(Transform& t, float to, float duration);
TweenHandle ScaleY(Transform& t, float to, float duration);
TweenHandle ScaleZ(Transform& t, float to, float duration);
// Swings the scale out by `punch` and back, ending exactly at the start. `vibrato`: swings per
// second (at least one out and back); `elasticity` in [0, 1]: how far each swing goes back past
// the start (0: never).
TweenHandle PunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);

// Values. `Float` hands `setter` each value from `from` to `to`. The `To` forms read the start
// at start time; with an owner the tween dies with it. `Fill` is `To` kept within [0, 1], for
// the fill amount of an image.
TweenHandle Float(float from, float to, float duration, std::function<void(float)> setter);
TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
TweenHandle To(float* value, const Object* owner, float to, float duration);
TweenHandle Fill(float* fillAmount, const Object* owner, float to, float duration);

// Stale handles are ignored.
void Kill(TweenHandle handle, bool complete = false);
bool IsActive(TweenHandle handle);
// Every tween on `t` (its GameObject), returns how many.
int KillTweensOf(Transform& t, bool complete = false);
// Every tween targeting or linked to `object`.
int KillTweensOf(const Object& object, bool complete = false);

}  // namespace Tweens
}  // namespace engine

#include "engine/tween/tween_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"

namespace engine {

namespace {

// Live systems by serial, so a handle that outlives its world reads as stale instead of
// reaching freed memory. Usually one entry.
struct LiveSystem {
  uint32_t serial;
  TweenSystem* system;
};
std::vector<LiveSystem>& LiveSystems() {
  // Built on first use, so it exists by the time the first system registers itself.
  static std::vector<LiveSystem> systems;
  return systems;
}
// Starts at 1 because serial 0 marks a default handle, which belongs to no system.
uint32_t gNextSerial = 1;

// Frame deltas are floats summed in double; a microsecond of slack keeps a duration that is a
// whole number of frames from spilling into one frame more.
constexpr double kTimeSlack = 1e-6;

// How many entries ahead of the tween being advanced the phase asks for its target's memory.
constexpr size_t kAdvancePrefetch = 12;

// Exact at both ends (a * 0 + b * 1 == b), unlike a + (b - a) * t.
inline float Mix(float a, float b, float t) { return a * (1 - t) + b * t; }
inline Vec3 Mix(Vec3 a, Vec3 b, float t) { return a * (1 - t) + b * t; }

// Height of the jump arcs at eased progress e, in units of the jump power: one parabola per
// jump, zero at every landing, so the tween ends on the line.
inline float JumpArc(float e, int jumps) {
  const float phase = e * static_cast<float>(jumps);
  // An overshooting ease can take e outside 0..1; the arc is flat there. With 2 jumps, e = 0.25
  // gives phase 0.5 and the full height 1, and e = 0.5 gives phase 1 and s = 0, a landing.
  if (phase <= 0 || phase >= static_cast<float>(jumps)) return 0;
  const float s = phase - std::floor(phase);
  return 4 * s * (1 - s);
}

// Punch offset at progress u, in units of the punch vector. The curve runs through `segments`
// waypoints: out to +1, back past the start by `elasticity` (shrinking linearly), ..., and 0 at
// the end, with a smoothstep between waypoints.
inline float PunchWaypoint(int j, int segments, float elasticity) {
  // Also keeps segments = 1 away from the division below. With 5 segments and elasticity 0.5 the
  // waypoints are 0, 1, -0.375, 0.5, -0.125, 0.
  if (j <= 0 || j >= segments) return 0;
  const float amplitude = static_cast<float>(segments - j) / static_cast<float>(segments - 1);
  return (j % 2 == 1) ? amplitude : -elasticity * amplitude;
}
inline float PunchWave(float u, int segments, float elasticity) {
  u = std::clamp(u, 0.0f, 1.0f);
  const float s = u * static_cast<float>(segments);
  // At u = 1 the index would be `segments`; the cap keeps it in the last stretch with f = 1, which
  // lands on the final 0. With 5 segments and elasticity 0.5, u = 0.3 gives s = 1.5, halfway from
  // 1 to -0.375: 0.3125.
  const int j = std::min(static_cast<int>(s), segments - 1);
  const float f = s - static_cast<float>(j);
  const float smooth = f * f * (3 - 2 * f);
  const float a = PunchWaypoint(j, segments, elasticity);
  const float b = PunchWaypoint(j + 1, segments, elasticity);
  return a + (b - a) * smooth;
}

bool MovesTransform(TweenKind kind) { return kind != TweenKind::Field && kind != TweenKind::Value; }

// An id whose object is gone passes: that tween ends before anything is cast.
bool NamesGameObject(ObjectId id) {
  Object* o = ObjectTable::Resolve(id);
  return !o || dynamic_cast<GameObject*>(o) != nullptr;
}

// Start checked that the target (and a follower's followed) of a transform tween is a game
// object, and an id never comes to name another object, so the cast costs nothing per frame.
inline Transform& TransformOf(Object* target) { return static_cast<GameObject*>(target)->transform(); }

inline void SetPose(Transform& tr, Vec3 p, bool local) {
  if (local)
    tr.SetLocalPosition(p);
  else
    tr.SetPosition(p);
}

inline void SetTurn(Transform& tr, Quat q, bool local) {
  if (local)
    tr.SetLocalRotation(q);
  else
    tr.SetRotation(q);
}

}  // namespace

TweenSystem::TweenSystem(World& world) : WorldService(world), serial_(gNextSerial++) {
  LiveSystems().push_back({serial_, this});
  ids_.Reserve(256);
  slots_.reserve(257);
  extras_.reserve(257);
  targets_.reserve(257);
  active_.reserve(256);
  // Slot 0 is never handed out.
  slots_.emplace_back();
  extras_.emplace_back();
  targets_.emplace_back();
  cold_.emplace_back();
}

TweenSystem::~TweenSystem() {
  auto& live = LiveSystems();
  live.erase(
      std::remove_if(live.begin(), live.end(), [this](const LiveSystem& s) { return s.system == this; }),
      live.end());
}

TweenSystem* TweenSystem::FromSerial(uint32_t serial) {
  if (serial == 0) return nullptr;
  for (const LiveSystem& s : LiveSystems())
    if (s.serial == serial) return s.system;
  return nullptr;
}

// ---- creation, options, handles ------------------------------------------------------------------

TweenHandle TweenSystem::Start(const Tween& init, const TweenExtra& extra, std::function<void(float)> setter,
                               std::function<float()> getter) {
  // The empty target does not pass: the phase reads it as nothing to check and would cast the null.
  ENGINE_ASSERT(!MovesTransform(init.kind) || (init.target && NamesGameObject(init.target)),
                "a transform tween was given a target that is not a game object: pass the object itself");
  ENGINE_ASSERT(init.kind != TweenKind::Follow || NamesGameObject(extra.followed),
                "a follow tween was given something to follow that is not a game object: pass the object");
  const SlotId id = ids_.Acquire();
  const uint32_t index = id.index;
  if (index == slots_.size()) {
    slots_.emplace_back();
    extras_.emplace_back();
    targets_.emplace_back();
    cold_.emplace_back();
  }
  Tween& t = slots_[index];
  t = init;
  t.generation = id.generation;
  t.flags =
      (init.flags & (Tween::kLocal | Tween::kUnscaled | Tween::kClamp01 | Tween::kReadStart)) | Tween::kLive;
  t.elapsed = 0;
  t.duration = std::max(0.0f, init.duration);
  t.createdFrame = static_cast<uint32_t>(world().time.frameCount);
  extras_[index] = extra;
  targets_[index] = init.target ? ObjectTable::Resolve(init.target) : nullptr;
  if ((init.target && !targets_[index]) ||
      (init.kind == TweenKind::Follow && !ObjectTable::Resolve(extra.followed)))
    unresolvedSince_ = true;
  Cold& cold = cold_[index];
  cold.setter = std::move(setter);
  cold.getter = std::move(getter);
  active_.push_back(id);
  ++liveCount_;
  return TweenHandle(serial_, index, id.generation);
}

Tween* TweenSystem::Find(TweenHandle handle) {
  if (handle.system() != serial_ || handle.index() >= slots_.size() || !Live(IdOf(handle))) return nullptr;
  return &slots_[handle.index()];
}

bool TweenSystem::IsActive(TweenHandle handle) const {
  return handle.system() == serial_ && handle.index() < slots_.size() && Live(IdOf(handle));
}

void TweenSystem::SetEase(TweenHandle handle, Ease ease) {
  if (Tween* t = Find(handle)) t->ease = ease;
}

void TweenSystem::SetDelay(TweenHandle handle, float seconds) {
  // The delay is negative elapsed time: 0.1 s stores -0.1, and the tween starts once the deltas
  // bring it back to 0. A second call replaces the first, and a negative delay counts as 0.
  if (Tween* t = Find(handle))
    if (!(t->flags & Tween::kStarted)) t->elapsed = -std::max(0.0f, seconds);
}

void TweenSystem::SetIgnoreTimeScale(TweenHandle handle, bool ignore) {
  if (Tween* t = Find(handle)) {
    if (ignore)
      t->flags |= Tween::kUnscaled;
    else
      t->flags &= static_cast<uint8_t>(~Tween::kUnscaled);
  }
}

void TweenSystem::SetLink(TweenHandle handle, const Object& owner) {
  if (Tween* t = Find(handle)) {
    t->flags |= Tween::kHasLink;
    extras_[handle.index()].link = owner.objectId();
    if (!ObjectTable::Resolve(owner.objectId())) unresolvedSince_ = true;
  }
}

void TweenSystem::SetOnComplete(TweenHandle handle, TweenCallback callback) {
  if (Find(handle)) cold_[handle.index()].onComplete = std::move(callback);
}

// ---- killing -------------------------------------------------------------------------------------

void TweenSystem::Release(uint32_t index) {
  Tween& t = slots_[index];
  if (!(t.flags & Tween::kLive)) return;
  t.flags = 0;
  --liveCount_;
  Cold& cold = cold_[index];
  cold.onComplete = nullptr;
  if (cold.busy) {
    // Its setter or getter is running: that call releases the rest when it returns.
    cold.freedBusy = true;
    return;
  }
  cold.setter = nullptr;
  cold.getter = nullptr;
  ids_.Release(ids_.IdAt(index));
}

void TweenSystem::Complete(uint32_t index) {
  TweenCallback callback = std::move(cold_[index].onComplete);
  Release(index);
  if (callback) callback();
}

void TweenSystem::Kill(TweenHandle handle, bool complete) {
  if (!Find(handle)) return;
  const uint32_t index = handle.index();
  bool dead = false;
  Object* target = Resolve(index, dead);
  // With the target, followed object or link gone, `complete` is ignored: no end value is written
  // and no callback runs.
  if (!complete || dead) {
    Release(index);
    return;
  }
  // A tween killed during its delay has no start values yet, and some kinds need them even at the
  // end: a punch finishes on line.from.
  if (!(slots_[index].flags & Tween::kStarted)) {
    Capture(index, target);
    // The getter, like the setter below, may have killed this tween; going on would act on a slot
    // that can hold another one by now.
    if (!Find(handle)) return;
  }
  Apply(index, target, 1, true);
  if (!Find(handle)) return;
  Complete(index);
}

int TweenSystem::KillTweensOf(const Object& object, bool complete) {
  const ObjectId id = object.objectId();
  int killed = 0;
  // By index: completing may run callbacks that start tweens (appended, never matched twice).
  const size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    const SlotId e = active_[i];
    if (!Live(e)) continue;
    const Tween& t = slots_[e.index];
    const TweenExtra& x = extras_[e.index];
    const bool linked = (t.flags & Tween::kHasLink) && x.link == id;
    const bool followed = t.kind == TweenKind::Follow && x.followed == id;
    if (!(t.target == id) && !linked && !followed) continue;
    Kill(TweenHandle(serial_, e.index, e.generation), complete);
    ++killed;
  }
  return killed;
}

void TweenSystem::KillAll() {
  for (const SlotId e : active_)
    if (Live(e)) Release(e.index);
}

// ---- values --------------------------------------------------------------------------------------

void TweenSystem::EndCall(uint32_t index) {
  Cold& cold = cold_[index];
  cold.busy = false;
  if (!cold.freedBusy) return;
  cold.freedBusy = false;
  cold.setter = nullptr;
  cold.getter = nullptr;
  ids_.Release(ids_.IdAt(index));
}

void TweenSystem::CallSetter(uint32_t index, float v) {
  Cold& cold = cold_[index];
  // Never re-entered: a setter that completes its own tween is not called inside itself.
  if (cold.busy || !cold.setter) return;
  // `cold` stays valid even if the setter starts tweens: growing a deque at its end moves no
  // element.
  cold.busy = true;
  cold.setter(v);
  EndCall(index);
}

float TweenSystem::CallGetter(uint32_t index) {
  Cold& cold = cold_[index];
  // Without a getter, or when called from inside one, the start value already in the slot stands.
  if (cold.busy || !cold.getter) return slots_[index].line.from.x;
  cold.busy = true;
  const float v = cold.getter();
  EndCall(index);
  return v;
}

// ---- the phase -----------------------------------------------------------------------------------

Object* TweenSystem::Resolve(uint32_t index, bool& dead) const {
  const Tween& t = slots_[index];
  Object* target = nullptr;
  // Index 0 means no owner: the result is null but the tween is not dead. `dead` is only ever
  // raised here, so callers must pass it in as false.
  if (t.target.index != 0) {
    target = ObjectTable::Resolve(t.target);
    if (!target) dead = true;
  }
  if (t.kind == TweenKind::Follow && !ObjectTable::Resolve(extras_[index].followed)) dead = true;
  if ((t.flags & Tween::kHasLink) && !ObjectTable::Resolve(extras_[index].link)) dead = true;
  return target;
}

void TweenSystem::Capture(uint32_t index, Object* target) {
  Tween& t = slots_[index];
  // Set before the getter runs, so that completing the tween from inside it does not capture a
  // second time.
  t.flags |= Tween::kStarted;
  const bool local = t.flags & Tween::kLocal;
  switch (t.kind) {
    case TweenKind::Move:
    case TweenKind::Jump: {
      Transform& tr = TransformOf(target);
      t.line.from = local ? tr.localPosition() : tr.position();
      break;
    }
    case TweenKind::Follow:
      t.line.from = TransformOf(target).position();
      break;
    case TweenKind::Rotate: {
      Transform& tr = TransformOf(target);
      t.turn.from = local ? tr.localRotation() : tr.rotation();
      break;
    }
    case TweenKind::RotateEuler: {
      Transform& tr = TransformOf(target);
      t.line.from = local ? tr.localEulerAngles() : tr.eulerAngles();
      break;
    }
    case TweenKind::LookAt: {
      Transform& tr = TransformOf(target);
      const Vec3 d = t.line.to - tr.position();  // read the point before the turn overlays it
      const Quat from = tr.rotation();
      t.turn.from = from;
      // Within about 1e-6 units of the point there is no direction to face, so the tween holds its
      // current rotation.
      t.turn.to = glm::dot(d, d) < 1e-12f ? from : LookRotation(d);
      break;
    }
    case TweenKind::Scale:
    case TweenKind::ScaleAxis:
    case TweenKind::Punch:
      t.line.from = TransformOf(target).localScale();
      break;
    case TweenKind::Field:
      if (float* f = extras_[index].field) t.line.from.x = *f;
      break;
    case TweenKind::Value:
      if (t.flags & Tween::kReadStart) {
        const float v = CallGetter(index);
        // The slot stays ours during the call (a kill then is held back), so this is safe.
        slots_[index].line.from.x = v;
      }
      break;
  }
}

void TweenSystem::Apply(uint32_t index, Object* target, float e, bool done) {
  const Tween& t = slots_[index];
  const bool local = t.flags & Tween::kLocal;
  switch (t.kind) {
    case TweenKind::Move:
      SetPose(TransformOf(target), Mix(t.line.from, t.line.to, e), local);
      break;
    case TweenKind::Jump: {
      Vec3 p = Mix(t.line.from, t.line.to, e);
      p.y += t.line.power * JumpArc(e, t.line.count);
      SetPose(TransformOf(target), p, local);
      break;
    }
    case TweenKind::Follow: {
      Object* followed = ObjectTable::Resolve(extras_[index].followed);
      if (!followed) break;
      Vec3 p = Mix(t.line.from, TransformOf(followed).position(), e);
      p.y += t.line.power * JumpArc(e, t.line.count);
      TransformOf(target).SetPosition(p);
      break;
    }
    case TweenKind::Rotate:
    case TweenKind::LookAt:
      SetTurn(TransformOf(target), done ? t.turn.to : glm::slerp(t.turn.from, t.turn.to, e), local);
      break;
    case TweenKind::RotateEuler:
      SetTurn(TransformOf(target), EulerToQuat(Mix(t.line.from, t.line.to, e)), local);
      break;
    case TweenKind::Scale:
      TransformOf(target).SetLocalScale(Mix(t.line.from, t.line.to, e));
      break;
    case TweenKind::ScaleAxis: {
      // Only its own axis: a punch or another axis may be tweening the rest.
      Transform& tr = TransformOf(target);
      Vec3 s = tr.localScale();
      s[t.axis] = Mix(t.line.from[t.axis], t.line.to[t.axis], e);
      tr.SetLocalScale(s);
      break;
    }
    case TweenKind::Punch:
      TransformOf(target).SetLocalScale(
          done ? t.line.from : t.line.from + t.line.to * PunchWave(e, t.line.count, t.line.power));
      break;
    case TweenKind::Field:
    case TweenKind::Value: {
      float v = Mix(t.line.from.x, t.line.to.x, e);
      if (t.flags & Tween::kClamp01) v = std::clamp(v, 0.0f, 1.0f);
      if (t.kind == TweenKind::Value)
        CallSetter(index, v);
      else if (float* f = extras_[index].field)
        *f = v;
      break;
    }
  }
}

bool TweenSystem::Step(SlotId entry, float dt, float unscaledDt, uint32_t frame) {
  if (!Live(entry)) return false;
  Tween* t = &slots_[entry.index];
  bool dead = false;
  Object* target = Resolve(entry.index, dead);
  if (dead) {
    Release(entry.index);
    return false;
  }
  if (t->createdFrame != frame) t->elapsed += (t->flags & Tween::kUnscaled) ? unscaledDt : dt;
  if (t->elapsed + kTimeSlack < 0) return true;  // still in its delay
  if (!(t->flags & Tween::kStarted)) {
    Capture(entry.index, target);
    if (!Live(entry)) return false;
    t = &slots_[entry.index];
  }
  const double run = std::max(0.0, t->elapsed);
  const bool done = run + kTimeSlack >= t->duration;
  const float e = done ? 1.0f : EaseValue(t->ease, static_cast<float>(run / t->duration));
  Apply(entry.index, target, e, done);
  if (!Live(entry)) return false;
  if (!done) return true;
  Complete(entry.index);
  return false;
}

void TweenSystem::Advance() {
  const Time& time = world().time;
  const uint32_t frame = static_cast<uint32_t>(time.frameCount);
  // Entries appended by callbacks during the walk sit past `count` and wait for the next phase.
  const size_t count = active_.size();
  // Nothing has died since every tween's target and link last resolved: the cached targets hold,
  // for as long as nothing dies during the walk either (a callback may destroy).
  const uint64_t releases = ObjectTable::ReleaseCount();
  const bool trusted = releases == verifiedAt_ && !unresolvedSince_;
  unresolvedSince_ = false;
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    // Targets lie scattered among their objects on the heap: asking a few tweens ahead for the
    // transform about to be written hides most of the wait for it. A hint only: a stale or
    // dead entry is never read through it.
    if (i + kAdvancePrefetch < count) __builtin_prefetch(targets_[active_[i + kAdvancePrefetch].index]);
    const SlotId entry = active_[i];
    if (!Live(entry)) continue;
    Tween& t = slots_[entry.index];
    const bool fresh = trusted && ObjectTable::ReleaseCount() == releases;
    // Most tweens, most frames: started, mid-flight, a target (and perhaps a link) to check.
    // Everything else (delays, starts, ends, deaths, followers, free values) goes through Step.
    if ((t.flags & Tween::kStarted) && t.target.index != 0 && t.kind != TweenKind::Follow &&
        t.createdFrame != frame &&
        (fresh || !(t.flags & Tween::kHasLink) || ObjectTable::Resolve(extras_[entry.index].link))) {
      Object* target = fresh ? targets_[entry.index] : ObjectTable::Resolve(t.target);
      if (target) {
        const double elapsed =
            t.elapsed + ((t.flags & Tween::kUnscaled) ? time.unscaledDeltaTime : time.deltaTime);
        if (elapsed + kTimeSlack < t.duration) {
          t.elapsed = elapsed;
          const float u = static_cast<float>(elapsed) / t.duration;
          const float e = t.ease == Ease::Linear ? u : EaseValue(t.ease, u);
          if (t.kind == TweenKind::Move)
            SetPose(TransformOf(target), Mix(t.line.from, t.line.to, e), t.flags & Tween::kLocal);
          else
            Apply(entry.index, target, e, false);
          active_[kept++] = entry;
          continue;
        }
      }
    }
    if (Step(entry, time.deltaTime, time.unscaledDeltaTime, frame)) active_[kept++] = entry;
  }
  // Every tween walked had its references resolved or trusted, and those started meanwhile were
  // checked by Start: unless something died on the way, the next phase may trust them all.
  verifiedAt_ = ObjectTable::ReleaseCount() == releases && !unresolvedSince_ ? releases : kNeverVerified;
  if (kept == count) return;
  const size_t appended = active_.size() - count;
  for (size_t i = 0; i < appended; ++i) active_[kept + i] = active_[count + i];
  active_.resize(kept + appended);
}

}  // namespace engine

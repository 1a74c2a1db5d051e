#pragma once
// The world service that owns and advances every tween of one world, in the tween phase. Game
// code uses the friendlier free functions of engine/tween/tween.hpp; this header is for them,
// for tests and for modules that wrap a value of their own in a tween (the UI's image fill).
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/slot_pool.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween_handle.hpp"

namespace engine {

enum class TweenKind : uint8_t {
  Move,         // position: line.from -> line.to
  Jump,         // position along the line plus line.count arcs of height line.power
  Rotate,       // shortest turn: turn.from -> turn.to
  RotateEuler,  // Euler angles line.from -> line.to, every degree of the difference
  LookAt,       // shortest turn to face the world point line.to (becomes turn.* at start)
  Scale,        // local scale: line.from -> line.to
  ScaleAxis,    // axis `axis` of the local scale only
  Punch,        // local scale swings by line.to around line.from: line.count segments,
                // line.power elasticity
  Follow,       // world position towards wherever the `followed` object is at the time, plus
                // line.count arcs of line.power (0: a plain chase)
  Field,        // a float behind a pointer: line.from.x -> line.to.x
  Value,        // a float handed to a setter callable: line.from.x -> line.to.x
};

struct TweenLine {
  Vec3 from;
  Vec3 to;
  float power;
  int count;
};
struct TweenTurn {
  Quat from;
  Quat to;
};

// One tween: the 64 bytes the phase reads for every tween every frame. Kind-specific extras
// that only some tweens need live in TweenExtra.
struct alignas(64) Tween {
  ObjectId target;     // the GameObject whose transform moves, or the owner of a value
  double elapsed = 0;  // seconds since the delay ended: negative while waiting
  float duration = 0;
  // Its slot's generation in the system's SlotIds, copied here at the start so the phase checks an
  // entry in the cache line it reads anyway.
  uint32_t generation = 0;
  uint32_t createdFrame = 0;  // low bits of the frame count when made
  TweenKind kind = TweenKind::Move;
  Ease ease = kDefaultEase;
  uint8_t flags = 0;
  uint8_t axis = 0;
  union {
    TweenLine line;
    TweenTurn turn;
  };

  Tween() : line{Vec3(0), Vec3(0), 0, 1} {}

  enum Flag : uint8_t {
    kLive = 1,  // cleared at a kill; the slot itself may stay held while its setter runs
    kStarted = 2,
    kLocal = 4,       // local position / rotation instead of world
    kUnscaled = 8,    // advanced by unscaled time
    kClamp01 = 16,    // a fill amount: values kept within [0, 1]
    kReadStart = 32,  // value tweens: read the start through the getter when starting
    kHasLink = 64,    // dies with TweenExtra::link too
  };
};
static_assert(sizeof(Tween) == 64, "one cache line per tween");

struct TweenExtra {
  ObjectId followed;       // Follow: whose position is chased
  ObjectId link;           // SetLink: another object the tween dies with
  float* field = nullptr;  // Field: the value
};

class TweenSystem final : public WorldService {
 public:
  explicit TweenSystem(World& world);
  ~TweenSystem() override;
  uint32_t Phases() const override { return PhaseBit(FramePhase::Tweens); }
  void OnPhase(FramePhase) override { Advance(); }

  // The system behind a handle's serial, or null once that world is gone.
  static TweenSystem* FromSerial(uint32_t serial);

  // Starts `init` (kind, target, flags kLocal / kUnscaled / kClamp01 / kReadStart, end values,
  // duration, ease). Value kinds take `setter` and, with kReadStart, `getter`.
  TweenHandle Start(const Tween& init, const TweenExtra& extra = {}, std::function<void(float)> setter = {},
                    std::function<float()> getter = {});

  // Options; stale handles are ignored.
  void SetEase(TweenHandle handle, Ease ease);
  // Restarts the wait from now; only before the tween has started.
  void SetDelay(TweenHandle handle, float seconds);
  void SetIgnoreTimeScale(TweenHandle handle, bool ignore);
  void SetLink(TweenHandle handle, const Object& owner);
  void SetOnComplete(TweenHandle handle, TweenCallback callback);

  void Kill(TweenHandle handle, bool complete = false);
  bool IsActive(TweenHandle handle) const;
  // Every tween whose target, followed object or link is `object`; returns how many.
  int KillTweensOf(const Object& object, bool complete = false);
  void KillAll();
  size_t activeCount() const { return liveCount_; }

  // The tween phase: advances every tween by this frame's delta time. Tweens started during
  // the phase (by callbacks) first move in the next one; tweens started earlier in the frame
  // take no time from this frame, which had already begun when they were made.
  void Advance();

 private:
  // Callables and re-entry guards: touched only by value tweens and completions.
  struct Cold {
    TweenCallback onComplete;
    std::function<void(float)> setter;
    std::function<float()> getter;
    bool busy = false;       // its getter or setter is running
    bool freedBusy = false;  // killed meanwhile: release the slot once the call returns
  };

  static SlotId IdOf(TweenHandle handle) { return {handle.index(), handle.generation()}; }
  // The slot holds this tween and it has not been killed. The slot's own generation is not read:
  // the copy in the tween says the same (a kill clears kLive first), in the line the phase reads.
  bool Live(SlotId id) const {
    const Tween& t = slots_[id.index];
    return t.generation == id.generation && (t.flags & Tween::kLive);
  }
  Tween* Find(TweenHandle handle);
  // False when the tween is over (completed or found dead) and its entry should go.
  bool Step(SlotId entry, float dt, float unscaledDt, uint32_t frame);
  Object* Resolve(uint32_t index, bool& dead) const;
  // Reads the start values. Value getters run game code: re-read the slot afterwards.
  void Capture(uint32_t index, Object* target);
  // Writes the value at eased progress `e` (1 and `done` at the end).
  void Apply(uint32_t index, Object* target, float e, bool done);
  void CallSetter(uint32_t index, float v);
  float CallGetter(uint32_t index);
  void EndCall(uint32_t index);
  void Complete(uint32_t index);
  void Release(uint32_t index);

  uint32_t serial_;
  SlotIds ids_;                     // which slots are held, the free list; hands out generations
  std::vector<Tween> slots_;        // by slot index; slot 0 unused
  std::vector<TweenExtra> extras_;  // parallel to slots_
  // Parallel to slots_: what the target id resolved to when the tween was made.
  std::vector<Object*> targets_;
  // The object table's release count when every live tween's target and link last resolved: while
  // the count stays there the phase reuses targets_ and skips the lookups.
  static constexpr uint64_t kNeverVerified = UINT64_MAX;
  uint64_t verifiedAt_ = kNeverVerified;
  bool unresolvedSince_ = false;  // a tween was given an id that no longer resolved
  std::deque<Cold> cold_;         // parallel to slots_; a deque so a running setter never moves
  std::vector<SlotId> active_;    // creation order, stale entries dropped each phase
  size_t liveCount_ = 0;
};

}  // namespace engine

#pragma once
// A checked reference to one running tween. It goes stale when the tween completes or is killed,
// even if its slot is reused, and when its world is gone; every call on a stale handle does
// nothing. The setters return the handle so options chain:
//   TweenHandle h = Tweens::Move(t, to, 0.5f).SetEase(Ease::OutBack).SetDelay(0.1f);
// Set options in the statement that starts the tween: a delay set once the tween has started is
// ignored, an ease set later applies from the next frame.
#include <cstdint>
#include <functional>

#include "engine/core/inline_function.hpp"

#include "engine/tween/ease.hpp"

namespace engine {

// A completion callback: kept inside the tween's slot, so the usual callback (a checked Ref or two
// and a few values) does not allocate each time a tween is started.
using TweenCallback = InlineFunction<void()>;

class Object;

class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(uint32_t system, uint32_t index, uint32_t generation)
      : system_(system), index_(index), generation_(generation) {}

  TweenHandle SetEase(Ease ease) const;
  // Seconds of game time (or of unscaled time, see SetIgnoreTimeScale) from now before the tween
  // starts; the start value is read when the delay is over.
  TweenHandle SetDelay(float seconds) const;
  // Runs in the tween phase once the end value is reached; never runs for a tween killed
  // without completing. Replaces any earlier callback.
  TweenHandle OnComplete(TweenCallback callback) const;
  // Advance with unscaled time: keeps moving while the game is paused by its time scale.
  TweenHandle SetIgnoreTimeScale(bool ignore = true) const;
  // Ties the tween's life to another object too: it is killed silently once that one is gone.
  // Value tweens whose setter reaches into a component should be linked to it.
  TweenHandle SetLink(const Object& owner) const;

  // `complete`: jump to the end value and run the callback now, as if the time had run out.
  void Kill(bool complete = false) const;
  bool IsActive() const;

  // As every engine id: `if (handle)` was handed out by a tween call, `!handle` is the default
  // one. Whether the tween still runs is IsActive().
  explicit operator bool() const { return index_ != 0; }

  uint32_t system() const { return system_; }
  uint32_t index() const { return index_; }
  uint32_t generation() const { return generation_; }
  bool operator==(const TweenHandle&) const = default;

 private:
  uint32_t system_ = 0;  // serial of the TweenSystem; 0 never names one
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace engine

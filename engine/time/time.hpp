#pragma once
// Frame timing. Real time and the wall clock come from one injectable clock so headless runs and
// tests, which advance it by the fixed step, get deterministic real-time waits too.
#include <cstdint>
#include <memory>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since an arbitrary origin; only differences and the wall-clock reading matter.
  virtual double Now() const = 0;
  // Seconds since the Unix epoch, for timers that must keep running in the background.
  virtual double WallClock() const = 0;
};

// Advanced by hand: the headless loop moves it by exactly the fixed step each frame. Its wall
// clock is a fixed date plus the time advanced, unless the app starts it at the real date (the
// run stays deterministic, and times saved by one run still mean something to the next).
class ManualClock final : public Clock {
 public:
  double Now() const override { return now_; }
  double WallClock() const override { return wallClockStart_ + now_; }
  void Advance(double seconds) { now_ += seconds; }
  // The wall clock reads `epochSeconds` now (and moves on with Advance).
  void SetWallClock(double epochSeconds) { wallClockStart_ = epochSeconds - now_; }

 private:
  double now_ = 0;
  double wallClockStart_ = 1.7e9;
};

class SteadyClock final : public Clock {
 public:
  SteadyClock();
  double Now() const override;
  double WallClock() const override;

 private:
  double origin_;
};

struct Time {
  float deltaTime = 0;          // unscaled delta x timeScale
  float unscaledDeltaTime = 0;  // capped at maximumDeltaTime
  float timeScale = 1;
  float maximumDeltaTime = 0.1f;
  double time = 0;  // game time: sum of deltaTime
  double realtimeSinceStartup = 0;
  double unscaledTime = 0;  // sum of unscaledDeltaTime
  int targetFrameRate = 80;
  uint64_t frameCount = 0;
};

}  // namespace engine

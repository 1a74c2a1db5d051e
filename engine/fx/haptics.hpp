#pragma once
// Short rumbles of the device (a gamepad on the desktop). Every request is logged with its frame
// for headless runs and tests; the app plugs the real rumble in through `rumble`. The log keeps
// the first `kRecorded` requests and counts the rest, so hours of play neither grow it nor
// allocate for it after the first request.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/world.hpp"

namespace engine {

struct Vibration {
  int ms = 0;
  uint64_t frame = 0;
};

class Haptics final : public WorldService {
 public:
  explicit Haptics(World& world) : WorldService(world) {}

  // Rumbles for `ms` milliseconds; lengths of 0 or less are logged but not sent.
  void Vibrate(int ms);

  std::function<void(int ms)> rumble;  // empty: no device
  bool recording = true;
  const std::vector<Vibration>& recordedVibrations() const { return vibrations_; }
  // Requests past the log's room, counted only.
  uint64_t unrecorded() const { return unrecorded_; }
  void ClearRecorded() {
    vibrations_.clear();
    unrecorded_ = 0;
  }

  static constexpr size_t kRecorded = 4096;

 private:
  std::vector<Vibration> vibrations_;
  uint64_t unrecorded_ = 0;
};

}  // namespace engine

#pragma once
// A log of every sound the game asked for, so headless runs and tests can check what would have
// been heard without a device. Main thread only. Times come from the owner (the headless loop sets
// the game clock each frame), never from the wall clock, so two runs record the same log.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PlayRecord {
  std::string clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  double time = 0;  // the recorder's clock when the play was asked for
};

class AudioRecorder {
 public:
  void SetTime(double seconds) { time_ = seconds; }
  double Time() const { return time_; }

  void Record(std::string_view clip, float volume, float pitch, bool loop);
  const std::vector<PlayRecord>& Plays() const { return plays_; }
  int Count(std::string_view clip) const;
  // The most recent play of `clip`, or nullptr when it never played.
  const PlayRecord* Last(std::string_view clip) const;
  void Clear() { plays_.clear(); }

 private:
  std::vector<PlayRecord> plays_;
  double time_ = 0;
};

}  // namespace engine

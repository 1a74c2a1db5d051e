#pragma once
// The world's sound: forwards plays to an AudioOutput (none: silent) and logs every play with the
// frame it was asked for, so headless runs and tests can check what would have been heard.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/fx/audio_output.hpp"

namespace engine {

struct SoundPlay {
  std::string clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  uint64_t frame = 0;
};

class AudioSystem final : public WorldService {
 public:
  explicit AudioSystem(World& world) : WorldService(world) {}

  void SetOutput(std::unique_ptr<AudioOutput> output) { output_ = std::move(output); }
  AudioOutput* output() const { return output_.get(); }

  // Returns the output's voice id; 0 when silent or refused (the play is logged either way).
  uint64_t Play(const std::string& clip, float volume, float pitch, bool loop);
  void Stop(uint64_t id);
  bool IsPlaying(uint64_t id) const;

  bool recording = true;
  const std::vector<SoundPlay>& RecordedPlays() const { return plays_; }
  int PlayCount(const std::string& clip) const;
  void ClearRecorded() { plays_.clear(); }

 private:
  std::unique_ptr<AudioOutput> output_;
  std::vector<SoundPlay> plays_;
};

}  // namespace engine

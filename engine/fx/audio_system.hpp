#pragma once
// The world's sound: forwards plays to an AudioOutput (none: silent) and logs every play with the
// frame it was asked for, so headless runs and tests can check what would have been heard.
//
// This log is the one record of sounds: outputs (the mixer on a desktop, a fake in tests) keep
// none, so each play appears once whether the world is silent or audible. A play is logged when
// it is asked for, before the output sees it: an unknown clip or a play the output refuses is
// still in the log, since the game did ask for it.
//
//   world.Service<AudioSystem>().SetOutput(std::make_unique<MixerOutput>(mixer, clips));
//   const SoundPlay* coin = world.Service<AudioSystem>().LastPlay("coin");  // frame, volume, pitch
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

  // Null makes the world silent. Set it at start-up, before sources play: a voice id from the
  // previous output could name another voice of the new one.
  void SetOutput(std::unique_ptr<AudioOutput> output) { output_ = std::move(output); }
  AudioOutput* output() const { return output_.get(); }

  // Returns the output's voice id; 0 when silent or refused (the play is logged either way).
  uint64_t Play(const std::string& clip, float volume, float pitch, bool loop);
  void Stop(uint64_t id);
  bool IsPlaying(uint64_t id) const;

  bool recording = true;
  const std::vector<SoundPlay>& recordedPlays() const { return plays_; }
  int PlayCount(const std::string& clip) const;
  // The most recent play of `clip`, or nullptr when it never played.
  const SoundPlay* LastPlay(const std::string& clip) const;
  void ClearRecorded() { plays_.clear(); }

 private:
  std::unique_ptr<AudioOutput> output_;
  std::vector<SoundPlay> plays_;
};

}  // namespace engine

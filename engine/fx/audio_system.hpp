#pragma once
// The world's sound: forwards plays to an AudioOutput (none: silent) and logs every play with the
// frame it was asked for, so headless runs and tests can check what would have been heard.
//
// This log is the one record of sounds: outputs (the mixer on a desktop, a fake in tests) keep
// none, so each play appears once whether the world is silent or audible. A play is logged when
// it is asked for, before the output sees it: an unknown clip or a play the output refuses is
// still in the log, since the game did ask for it.
//
//
// Every sound belongs to a channel (effects or music) with its own volume, the player's setting:
// the output hears the play's volume times its channel's, and moving a channel's volume changes
// the voices of that channel still playing (a music loop goes quieter at once). The log keeps the
// volume the game asked for.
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

enum class SoundChannel : uint8_t { Effects, Music };
constexpr int kSoundChannelCount = 2;

struct SoundPlay {
  std::string clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  uint64_t frame = 0;
  SoundChannel channel = SoundChannel::Effects;
};

class AudioSystem final : public WorldService {
 public:
  explicit AudioSystem(World& world) : WorldService(world) {}

  // Null makes the world silent. Set it at start-up: a voice id from the previous output could
  // name another voice of the new one. Loops asked for while the world was silent (music and
  // room sound playing on awake in a scene loaded before the device opened) start on it now.
  void SetOutput(std::unique_ptr<AudioOutput> output);
  AudioOutput* output() const { return output_.get(); }

  // Returns the output's voice id; 0 when refused, or when silent for a one-shot (the play is
  // logged either way). A loop asked for while silent gets an id of its own that Stop and
  // IsPlaying understand, and starts when an output comes.
  uint64_t Play(const std::string& clip, float volume, float pitch, bool loop,
                SoundChannel channel = SoundChannel::Effects);
  void Stop(uint64_t id);
  bool IsPlaying(uint64_t id) const;

  // 0 silences the channel, 1 is full; clamped to 0..1.
  void SetChannelVolume(SoundChannel channel, float volume);
  float channelVolume(SoundChannel channel) const { return channelVolume_[static_cast<int>(channel)]; }

  bool recording = true;
  const std::vector<SoundPlay>& recordedPlays() const { return plays_; }
  int PlayCount(const std::string& clip) const;
  // The most recent play of `clip`, or nullptr when it never played.
  const SoundPlay* LastPlay(const std::string& clip) const;
  void ClearRecorded() { plays_.clear(); }

 private:
  // Voices whose volume a channel change must reach, until they end.
  struct LiveVoice {
    uint64_t id;
    SoundChannel channel;
    float volume;
  };
  // A loop asked for while silent, and the output's voice once it started.
  struct WaitingLoop {
    uint64_t id;
    SoundPlay play;
    uint64_t voice = 0;
  };
  static constexpr uint64_t kWaitingBit = uint64_t{1} << 63;
  uint64_t VoiceOf(uint64_t id) const;
  uint64_t Start(const SoundPlay& play);
  std::unique_ptr<AudioOutput> output_;
  std::vector<SoundPlay> plays_;
  std::vector<WaitingLoop> waiting_;
  uint64_t waitingCount_ = 0;
  std::vector<LiveVoice> live_;
  float channelVolume_[kSoundChannelCount] = {1.0f, 1.0f};
};

}  // namespace engine

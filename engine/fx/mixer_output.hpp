#pragma once
// The mixer as the world's sound output: plays clips of a ClipLibrary by name on a Mixer.
//
// Guarantees. Play returns 0 for a name the library does not hold (in debug builds each such
// name is logged once) and for a play the mixer refuses; any other id is non-zero and stays
// unique to that play, so Stop and IsPlaying on an id whose voice ended or was stolen do nothing
// and read false. The adapter keeps no log of plays: the AudioSystem in front of it records them.
//
// Assumes. Main thread only, like every AudioOutput. The mixer and the library outlive the
// adapter, and the library is not changed while its clips can play (build it at start-up). Who
// pulls samples from the mixer (an audio device's thread, or a test calling Mix) is not its
// business.
//
// Data. An id is the mixer's voice id packed into 64 bits: generation in the high half, slot in
// the low half. Generations start at 1, so no valid voice packs to 0.
//
//   engine::ClipLibrary clips = engine::ClipLibrary::Synthesized();
//   engine::Mixer mixer;
//   world.Service<engine::AudioSystem>().SetOutput(std::make_unique<engine::MixerOutput>(mixer, clips));
#include <cstdint>
#include <set>
#include <string>

#include "engine/audio/clip_library.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/fx/audio_output.hpp"

namespace engine {

class MixerOutput final : public AudioOutput {
 public:
  MixerOutput(Mixer& mixer, const ClipLibrary& clips) : mixer_(mixer), clips_(clips) {}

  uint64_t Play(const std::string& clip, float volume, float pitch, bool loop) override;
  void Stop(uint64_t id) override;
  bool IsPlaying(uint64_t id) const override;
  void SetVolume(uint64_t id, float volume) override;

  static uint64_t ToId(VoiceId voice);
  static VoiceId ToVoice(uint64_t id);

 private:
  Mixer& mixer_;
  const ClipLibrary& clips_;
  std::set<std::string, std::less<>> unknown_;  // names already logged as missing
};

}  // namespace engine

/*
 * Looks clips up by name, starts them on the mixer and turns its voice handles into the plain ids
 * callers hold and back.
 */
#include "engine/fx/mixer_output.hpp"

#include <spdlog/spdlog.h>

namespace engine {

// Generation 2 in slot 5 packs to 0x0000000200000005.
uint64_t MixerOutput::ToId(VoiceId voice) {
  if (!voice) return 0;
  return (static_cast<uint64_t>(voice.generation) << 32) | voice.slot;
}

// Undoes ToId; an id of 0 becomes slot 0 of generation 0, which no valid voice has.
VoiceId MixerOutput::ToVoice(uint64_t id) {
  return {static_cast<std::uint32_t>(id & 0xffffffffu), static_cast<std::uint32_t>(id >> 32)};
}

uint64_t MixerOutput::Play(const std::string& clip, float volume, float pitch, bool loop) {
  const AudioClip* found = clips_.Find(clip);
  if (found == nullptr) {
    // A misspelt clip in a scene would otherwise be a silence nobody notices.
    if (unknown_.insert(clip).second) spdlog::warn("no sound clip named \"{}\"", clip);
    return 0;
  }
  return ToId(mixer_.Play(*found, volume, pitch, loop));
}

void MixerOutput::Stop(uint64_t id) { mixer_.Stop(ToVoice(id)); }

bool MixerOutput::IsPlaying(uint64_t id) const { return mixer_.IsPlaying(ToVoice(id)); }

void MixerOutput::SetVolume(uint64_t id, float volume) { mixer_.SetVolume(ToVoice(id), volume); }

}  // namespace engine

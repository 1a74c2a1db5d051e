#pragma once
// Reading and writing 16-bit PCM WAV files, so a designer can replace a synthesized clip with a
// recorded one by dropping "<name>.wav" into a folder.
//
// Accepted: RIFF/WAVE, a "fmt " chunk with PCM (or WAVE_FORMAT_EXTENSIBLE carrying PCM), 1 or 2
// channels, 16 bits, any positive rate, and a "data" chunk; other chunks (LIST, cue, ...) are
// skipped. Stereo is folded to mono by averaging the channels. A file that breaks any of this is
// refused with one message naming the file and the fault; nothing is read past the buffer's end.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/audio/audio_clip.hpp"

namespace engine {

struct WavResult {
  std::optional<AudioClip> clip;  // set on success
  std::string error;              // set on failure: "<file>: <what is wrong>"
};

// The clip is named after the file's stem ("sounds/pop.wav" is "pop").
WavResult LoadWav(const std::string& path);
// `name` names the clip and, in error messages, the source.
WavResult ParseWav(std::span<const std::uint8_t> bytes, const std::string& name);
// Writes a mono 16-bit file at the clip's rate; returns an empty string or the reason it failed.
std::string SaveWav(const AudioClip& clip, const std::string& path);

}  // namespace engine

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

// A clip from a 16-bit PCM WAV file (mono, or stereo mixed down), named after the file's stem.
// On failure returns nothing, with "<file>: <what is wrong>" in `error`.
std::optional<AudioClip> LoadWav(const std::string& path, std::string* error = nullptr);
// The same from bytes in memory; `name` names the clip and stands for the file in messages.
std::optional<AudioClip> ParseWav(std::span<const std::uint8_t> bytes, const std::string& name,
                                  std::string* error = nullptr);
// Writes the clip as 16-bit mono PCM; false with the reason in `error` when it cannot.
bool SaveWav(const AudioClip& clip, const std::string& path, std::string* error = nullptr);

}  // namespace engine

/*
 * Converts between 16-bit PCM WAV data and mono float clips. Both readers go through Parse(),
 * which walks the chunks, keeps the format and the place of the samples, and builds a clip only
 * once both are known and consistent. The writer builds the complete file in memory, then writes
 * it in one go. Failures come back as an empty result or false, with a message if the caller
 * passed a string for it.
 */
#include "engine/audio/wav_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace engine {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Put together byte by byte, low byte first, so neither the host's byte order nor the alignment of
// `p` matters.
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t ReadU32(const std::uint8_t* p) {
  // Each byte is widened to unsigned before shifting; as a plain int, a top byte of 128 or more
  // would shift into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Compares exactly four bytes with no terminator, so the caller must know that four are there.
bool IsTag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Returns nullopt so that a caller can set the message and leave in one statement. A null `error`
// just drops the message.
std::nullopt_t Fail(std::string* error, const std::string& name, const std::string& what) {
  if (error) *error = name + ": " + what;
  return std::nullopt;
}

struct Format {
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
};

// Whether the fmt chunk describes something we can read; `why` says what is not.
bool ReadFormat(const std::uint8_t* p, std::uint32_t size, Format& format, std::string* why) {
  auto refuse = [why](std::string what) {
    *why = std::move(what);
    return false;
  };
  // The last field read below, the sample size, ends at byte 16. The byte rate and block align in
  // between are not read; Parse() works out the frame size itself.
  if (size < 16) return refuse("fmt chunk too short");
  std::uint16_t tag = ReadU16(p);
  format.channels = ReadU16(p + 2);
  format.sampleRate = ReadU32(p + 4);
  format.bitsPerSample = ReadU16(p + 14);
  if (tag == kFormatExtensible) {
    // The sub-format GUID starts with the plain format tag.
    if (size < 40) return refuse("extensible fmt chunk too short");
    tag = ReadU16(p + 24);
  }
  // Tested after the extensible case has replaced the tag, so extensible files holding plain PCM
  // pass too.
  if (tag != kFormatPcm) return refuse("not PCM (format tag " + std::to_string(tag) + ")");
  if (format.channels != 1 && format.channels != 2)
    return refuse("unsupported channel count " + std::to_string(format.channels) + " (1 or 2)");
  if (format.bitsPerSample != 16)
    return refuse("unsupported sample size " + std::to_string(format.bitsPerSample) + " bits (16)");
  // The upper limit also makes the later conversion to int fit.
  if (format.sampleRate == 0 || format.sampleRate > 384000)
    return refuse("bad sample rate " + std::to_string(format.sampleRate));
  return true;
}

// `label` names the source in messages: the path for a file, the clip name for bytes.
std::optional<AudioClip> Parse(std::span<const std::uint8_t> bytes, const std::string& name,
                               const std::string& label, std::string* error) {
  if (bytes.size() < 12) return Fail(error, label, "too short for a WAV header");
  const std::uint8_t* base = bytes.data();
  if (!IsTag(base, "RIFF") || !IsTag(base + 8, "WAVE")) return Fail(error, label, "not a RIFF/WAVE file");

  Format format;
  bool haveFormat = false;
  const std::uint8_t* data = nullptr;
  std::uint32_t dataSize = 0;
  // Chunk sizes come from the file, so every step is checked against what is really there.
  std::size_t at = 12;
  // Requiring a full 8-byte chunk header keeps the subtraction for `available` from wrapping below
  // zero. Sizes are then compared with what is left rather than added to an offset.
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* chunk = base + at;
    std::uint32_t size = ReadU32(chunk + 4);
    std::size_t available = bytes.size() - at - 8;
    if (IsTag(chunk, "fmt ")) {
      if (size > available) return Fail(error, label, "fmt chunk runs past the end of the file");
      std::string fault;
      if (!ReadFormat(chunk + 8, size, format, &fault)) return Fail(error, label, fault);
      haveFormat = true;
    } else if (IsTag(chunk, "data")) {
      if (size > available) return Fail(error, label, "data chunk runs past the end of the file");
      data = chunk + 8;
      dataSize = size;
      // The walk ends at the first data chunk, so the format must come before it.
      break;
    }
    if (size > available) break;  // a trailing chunk we do not need may be cut short
    // A 5-byte chunk advances by 8 + 5 + 1 = 14. This may land just past the end, which the loop
    // condition catches.
    at += 8 + static_cast<std::size_t>(size) + (size & 1u);  // chunks are padded to even sizes
  }
  if (!haveFormat) return Fail(error, label, "no fmt chunk before the data");
  if (data == nullptr) return Fail(error, label, "no data chunk");

  // 2 bytes for mono, 4 for stereo. ReadFormat() allows no other channel count, so the divisions
  // below cannot be by zero.
  const std::size_t frameBytes = 2u * format.channels;
  if (dataSize % frameBytes != 0) return Fail(error, label, "data size is not a whole number of frames");
  const std::size_t frames = dataSize / frameBytes;
  if (frames == 0) return Fail(error, label, "no samples");

  AudioClip clip;
  clip.name = name;
  clip.sampleRate = static_cast<int>(format.sampleRate);
  clip.samples.resize(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::uint8_t* frame = data + i * frameBytes;
    float sum = 0;
    // The cast to int16 restores the sign: 0xFFFF becomes -1, not 65535. Channels are averaged, so
    // 16384 on the left and 0 on the right give (0.5 + 0) / 2 = 0.25, and the result stays within
    // [-1, 1).
    for (int c = 0; c < format.channels; ++c)
      sum += static_cast<float>(static_cast<std::int16_t>(ReadU16(frame + 2 * c))) / 32768.0f;
    clip.samples[i] = sum / format.channels;
  }
  return clip;
}

}  // namespace

std::optional<AudioClip> ParseWav(std::span<const std::uint8_t> bytes, const std::string& name,
                                  std::string* error) {
  return Parse(bytes, name, name, error);
}

std::optional<AudioClip> LoadWav(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return Fail(error, path, "cannot open");
  // The extra parentheses around the first argument keep this from being read as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return Fail(error, path, "read error");
  // The clip is named after the file without folder or last extension, "sounds/pop.wav" giving
  // "pop", while messages show the full path.
  return Parse(bytes, std::filesystem::path(path).stem().string(), path, error);
}

// Always writes mono. A clip without samples is saved as a bare header, which Parse() refuses to
// read back.
bool SaveWav(const AudioClip& clip, const std::string& path, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = path + ": " + what;
    return false;
  };
  if (clip.sampleRate <= 0) return fail("clip has no sample rate");
  const auto dataSize = static_cast<std::uint32_t>(clip.samples.size() * 2);
  std::vector<std::uint8_t> out;
  // 44 is the number of header bytes written before the samples.
  out.reserve(44 + dataSize);
  PutTag(out, "RIFF");
  // Counts everything after this field: 4 bytes for WAVE, 24 for the fmt chunk, 8 for the data
  // header, then the samples. 100 samples give 236.
  PutU32(out, 36 + dataSize);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, kFormatPcm);
  PutU16(out, 1);
  PutU32(out, static_cast<std::uint32_t>(clip.sampleRate));
  // Bytes per second, then bytes per frame and bits per sample, for one channel of 2 bytes.
  PutU32(out, static_cast<std::uint32_t>(clip.sampleRate) * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataSize);
  for (float s : clip.samples) {
    // NaN and infinities become silence, because clamping would let NaN through to the rounding.
    float clamped = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    // Scaling by 32767 keeps 1.0 within int16, where 32768 would not fit. Reading divides by
    // 32768, so full scale comes back as about 0.99997.
    auto v = static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
    PutU16(out, static_cast<std::uint16_t>(v));
  }
  // Opened only after the checks and the encoding, since truncation wipes an existing file at
  // once.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return fail("cannot create");
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) return fail("write error");
  return true;
}

}  // namespace engine

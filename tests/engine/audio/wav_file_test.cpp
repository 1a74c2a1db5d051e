/*
 * Checks WAV reading and writing from both ends: clips are saved and loaded back through real
 * files, and byte images built in memory are handed to the parser with one field changed at a
 * time. A layout struct describes a valid file by default, and BuildWav turns it into bytes
 * without checking it, so a test can declare sizes or formats that the content does not match.
 * Refusals must return no clip and give a message that starts with the path or name passed in.
 * Tests that touch the disk share a fixture that makes and removes a folder for each of them.
 */
#include "engine/audio/wav_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// A WAV assembled field by field, so a test can break exactly one thing.
struct WavLayout {
  // The defaults describe a valid 16-bit mono PCM file, so a test sets only the fields it is
  // about.
  std::uint16_t format = 1;
  std::uint16_t channels = 1;
  std::uint32_t sampleRate = 48000;
  std::uint16_t bits = 16;
  // The size the fmt chunk declares. Above 16 the body is padded with zeros to match; below 16 the
  // full 16 bytes are still written, so only the declared size is short.
  std::uint32_t fmtSize = 16;
  // Includes both ends of the 16-bit range, which are not symmetric around zero.
  std::vector<std::int16_t> samples{0, 1000, -1000, 32767, -32768, 0};
  bool listChunkFirst = false;  // an odd-sized chunk before fmt, as editors write
  bool writeFmt = true;
  bool writeData = true;
  int dataSizeDelta = 0;  // lie about the data size
};

// WAV numbers are little-endian, so the low byte goes first: 0x1234 becomes 34 12. Writing byte by
// byte keeps the result independent of the host's byte order.
void U16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void U32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// Takes exactly four characters, so the tag must be at least that long; "fmt " needs its trailing
// space.
void Tag(std::vector<std::uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

// The body is built first because the RIFF header in front of it has to state its size. Chunks
// come in the order LIST, fmt, data, each left out when its flag is off.
std::vector<std::uint8_t> BuildWav(const WavLayout& layout) {
  std::vector<std::uint8_t> body;
  Tag(body, "WAVE");
  if (layout.listChunkFirst) {
    Tag(body, "LIST");
    U32(body, 3);
    body.insert(body.end(), {'a', 'b', 'c', 0});  // 3 bytes and the pad byte
  }
  if (layout.writeFmt) {
    Tag(body, "fmt ");
    U32(body, layout.fmtSize);
    U16(body, layout.format);
    U16(body, layout.channels);
    U32(body, layout.sampleRate);
    // Bytes per second, then bytes per frame: 48000 Hz mono at 16 bits gives 96000 and 2.
    U32(body, layout.sampleRate * layout.channels * layout.bits / 8);
    U16(body, static_cast<std::uint16_t>(layout.channels * layout.bits / 8));
    U16(body, layout.bits);
    for (std::uint32_t i = 16; i < layout.fmtSize; ++i) body.push_back(0);
  }
  if (layout.writeData) {
    Tag(body, "data");
    // The sum is done in signed arithmetic so the delta may be negative too. Six samples are 12
    // bytes, and a delta of 2 declares 14 while still only 12 follow.
    U32(body, static_cast<std::uint32_t>(static_cast<int>(layout.samples.size() * 2) + layout.dataSizeDelta));
    for (std::int16_t s : layout.samples) U16(body, static_cast<std::uint16_t>(s));
  }
  std::vector<std::uint8_t> file;
  Tag(file, "RIFF");
  // The RIFF size leaves out its own tag and size field, so it equals the body, which starts at
  // "WAVE".
  U32(file, static_cast<std::uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

class WavFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // folders.
    folder = fs::temp_directory_path() / ("salon-wav-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run that had the same process id and did not reach
    // TearDown.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // The stream closes when this returns, so the bytes are flushed before the caller opens the
  // path.
  std::string Write(const std::string& file, const std::vector<std::uint8_t>& bytes) const {
    std::string path = (folder / file).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  fs::path folder;
};

// A clip that cannot be written says why and where, and leaves no file behind.
TEST_F(WavFileTest, AnUnwritableClipFailsWithTheReason) {
  AudioClip clip;
  clip.samples = {0.0f, 0.5f};
  // The first case fails on the clip itself although its path is writable; the second has a good
  // clip but a folder that does not exist.
  const struct {
    const char* name;
    int sampleRate;
    std::string path;
    const char* says;
  } cases[] = {
      {"no sample rate", 0, (folder / "silent.wav").string(), "clip has no sample rate"},
      {"no such folder", 48000, (folder / "nowhere" / "x.wav").string(), "cannot create"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clip.sampleRate = c.sampleRate;
    std::string error;
    EXPECT_FALSE(SaveWav(clip, c.path, &error));
    // The whole message is compared: the path, a colon and the reason.
    EXPECT_EQ(error, c.path + ": " + c.says);
    EXPECT_FALSE(fs::exists(c.path));
    EXPECT_FALSE(SaveWav(clip, c.path)) << "fails the same with no one taking the message";
  }
}

TEST_F(WavFileTest, SavedClipLoadsBackTheSame) {
  AudioClip clip;
  clip.name = "tone";
  for (int i = 0; i < 4801; ++i) clip.samples.push_back(0.5f * std::sin(0.05f * static_cast<float>(i)));
  // Full scale in both directions must survive the trip without wrapping to the opposite sign.
  clip.samples.push_back(1.0f);
  clip.samples.push_back(-1.0f);
  const std::string path = (folder / "chime.wav").string();
  std::string saveError;
  ASSERT_TRUE(SaveWav(clip, path, &saveError)) << saveError;

  std::string error;
  const std::optional<AudioClip> loaded = LoadWav(path, &error);
  ASSERT_TRUE(loaded.has_value()) << error;
  EXPECT_EQ(error, "");
  // The name comes from the file name without its extension, not from the saved clip, which was
  // called "tone".
  EXPECT_EQ(loaded->name, "chime");
  EXPECT_EQ(loaded->sampleRate, 48000);
  ASSERT_EQ(loaded->frames(), clip.frames());
  // Samples are stored as 16-bit integers, so a value may come back off by up to about one step.
  for (int i = 0; i < clip.frames(); ++i) ASSERT_NEAR(loaded->samples[i], clip.samples[i], 1.0f / 32767.0f);
}

TEST_F(WavFileTest, StereoIsAveragedAndTheFileRateKept) {
  WavLayout layout;
  layout.channels = 2;
  layout.sampleRate = 22050;
  // Three left and right pairs. The first averages to 8192, and 8192 / 32768 = 0.25; the second
  // gives -0.5; the third is 32767 / 32768, just short of 1, hence the looser check.
  layout.samples = {16384, 0, -16384, -16384, 32767, 32767};
  // The reader has to step over an unknown chunk and its pad byte to find fmt.
  layout.listChunkFirst = true;
  std::string error;
  const std::optional<AudioClip> loaded = LoadWav(Write("duet.wav", BuildWav(layout)), &error);
  ASSERT_TRUE(loaded.has_value()) << error;
  EXPECT_EQ(loaded->sampleRate, 22050);
  ASSERT_EQ(loaded->frames(), 3);
  EXPECT_FLOAT_EQ(loaded->samples[0], 0.25f);
  EXPECT_FLOAT_EQ(loaded->samples[1], -0.5f);
  EXPECT_NEAR(loaded->samples[2], 1.0f, 1e-4f);
  EXPECT_NEAR(loaded->length(), 3.0f / 22050.0f, 1e-9f);
}

TEST_F(WavFileTest, ExtensibleFormatCarryingPcmIsRead) {
  WavLayout layout;
  layout.format = 0xFFFE;
  layout.fmtSize = 40;
  std::vector<std::uint8_t> bytes = BuildWav(layout);
  // The sub-format GUID's first two bytes sit 24 bytes into the fmt body: PCM is 1.
  const std::size_t fmtBody = 12 + 8;
  // One byte is enough: the 40-byte fmt body is zero-filled after its first 16 bytes, so the high
  // byte is already 0.
  bytes[fmtBody + 24] = 1;
  std::string error;
  const std::optional<AudioClip> loaded = ParseWav(bytes, "ext", &error);
  ASSERT_TRUE(loaded.has_value()) << error;
  EXPECT_EQ(loaded->frames(), 6);
}

TEST_F(WavFileTest, MissingFileNamesThePath) {
  const std::string path = (folder / "nothing.wav").string();
  std::string error;
  const std::optional<AudioClip> loaded = LoadWav(path, &error);
  EXPECT_FALSE(loaded.has_value());
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST_F(WavFileTest, BadFileErrorNamesThePath) {
  // At 13 bytes the text is longer than the 12-byte RIFF/WAVE header, so it has to be refused for
  // its content and not merely for being short.
  const std::string path =
      Write("junk.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'});
  std::string error;
  const std::optional<AudioClip> loaded = LoadWav(path, &error);
  EXPECT_FALSE(loaded.has_value());
  EXPECT_EQ(error, path + ": not a RIFF/WAVE file");
}

struct Malformed {
  const char* label;
  WavLayout layout;
  const char* expected;  // part of the message
};

class WavMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(WavMalformed, IsRefusedWithAMessage) {
  std::string error;
  const std::optional<AudioClip> loaded = ParseWav(BuildWav(GetParam().layout), "bad", &error);
  EXPECT_FALSE(loaded.has_value());
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(error.rfind("bad: ", 0), 0u) << error;
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// Starts from the valid defaults, so each case carries just the fault it names. The parameter is a
// plain function pointer, so the lambdas passed in cannot capture.
WavLayout With(void (*change)(WavLayout&)) {
  WavLayout layout;
  change(layout);
  return layout;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WavMalformed,
    ::testing::Values(
        Malformed{"float", With([](WavLayout& s) { s.format = 3; }), "not PCM"},
        Malformed{"eightBit", With([](WavLayout& s) { s.bits = 8; }), "8 bits"},
        Malformed{"sixChannels", With([](WavLayout& s) { s.channels = 6; }), "channel count 6"},
        Malformed{"zeroRate", With([](WavLayout& s) { s.sampleRate = 0; }), "sample rate"},
        Malformed{"shortFmt", With([](WavLayout& s) { s.fmtSize = 12; }), "fmt chunk too short"},
        Malformed{"noFmt", With([](WavLayout& s) { s.writeFmt = false; }), "no fmt chunk"},
        Malformed{"noData", With([](WavLayout& s) { s.writeData = false; }), "no data chunk"},
        Malformed{"dataTooLong", With([](WavLayout& s) { s.dataSizeDelta = 2; }), "past the end"},
        Malformed{"hugeData", With([](WavLayout& s) { s.dataSizeDelta = 0x7FFFFF00; }), "past the end"},
        Malformed{"halfFrame", With([](WavLayout& s) {
                    s.channels = 2;
                    // Three samples are 6 bytes, but a stereo frame takes 4, so the data ends in
                    // the middle of a frame.
                    s.samples = {1, 2, 3};
                  }),
                  "whole number"},
        Malformed{"noSamples", With([](WavLayout& s) { s.samples.clear(); }), "no samples"}),
    [](const auto& info) { return std::string(info.param.label); });

// A file cut short anywhere (a failed copy, a half-written download) is an error, never a read
// past the end; only the whole file loads.
TEST(WavTruncated, EveryPrefixIsRefusedButTheWhole) {
  WavLayout layout;
  layout.listChunkFirst = true;
  const std::vector<std::uint8_t> whole = BuildWav(layout);
  // The whole is 68 bytes: 12 of header, 12 of LIST, 24 of fmt and 20 of data. The prefixes run
  // from no bytes at all to 67, where only half of the last sample is missing.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    std::string error;
    const std::optional<AudioClip> loaded = ParseWav(prefix, "cut", &error);
    EXPECT_FALSE(loaded.has_value()) << n << " bytes";
    EXPECT_FALSE(error.empty()) << n << " bytes";
  }
  EXPECT_TRUE(ParseWav(whole, "cut").has_value());
}

}  // namespace
}  // namespace engine

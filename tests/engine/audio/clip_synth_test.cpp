#include "engine/audio/clip_synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

float PeakOf(const AudioClip& clip) {
  float peak = 0;
  for (float s : clip.samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

float RmsOf(const AudioClip& clip) {
  double sum = 0;
  for (float s : clip.samples) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(clip.samples.size())));
}

float Db(float gain) { return 20.0f * std::log10(gain); }

class SynthesizedClip : public ::testing::TestWithParam<std::string_view> {};

// The loops: each plays for as long as its owner keeps it on, so it wraps instead of fading.
bool IsLoop(std::string_view name) { return name == "engine" || name == "music" || name == "ambience"; }

TEST_P(SynthesizedClip, IsShortAudibleAndWithinLevel) {
  std::optional<AudioClip> clip = SynthesizeClip(GetParam());
  ASSERT_TRUE(clip.has_value());
  EXPECT_EQ(clip->name, GetParam());
  EXPECT_EQ(clip->sampleRate, kAudioSampleRate);
  EXPECT_GT(clip->length(), 0.02f);
  // A one-shot is short; music and room sound loop for minutes, so one pass of them may be long.
  EXPECT_LT(clip->length(), GetParam() == "music" || GetParam() == "ambience" ? 12.0f : 1.5f);
  EXPECT_GT(Db(RmsOf(*clip)), -40.0f) << "too quiet to hear";
  EXPECT_LT(PeakOf(*clip), 1.0f);
  EXPECT_GE(Db(PeakOf(*clip)), -12.5f);
  EXPECT_LE(Db(PeakOf(*clip)), -5.5f);
  for (float s : clip->samples) ASSERT_TRUE(std::isfinite(s));
}

TEST_P(SynthesizedClip, IsTheSameOnEveryRun) {
  EXPECT_EQ(SynthesizeClip(GetParam())->samples, SynthesizeClip(GetParam())->samples);
}

INSTANTIATE_TEST_SUITE_P(All, SynthesizedClip, ::testing::ValuesIn(SynthesizedClipNames()),
                         [](const auto& info) { return std::string(info.param); });

// A clip that starts or stops away from zero clicks when a voice starts it or runs off its end.
// (A loop wraps instead: LoopsWrapWithoutAJump.)
class OneShotClip : public ::testing::TestWithParam<std::string_view> {};

TEST_P(OneShotClip, StartsAndEndsAtSilence) {
  AudioClip clip = *SynthesizeClip(GetParam());
  EXPECT_LT(std::fabs(clip.samples.front()), 0.005f);
  EXPECT_LT(std::fabs(clip.samples.back()), 0.005f);
}

std::vector<std::string_view> OneShotNames() {
  std::vector<std::string_view> names;
  for (std::string_view name : SynthesizedClipNames())
    if (!IsLoop(name)) names.push_back(name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(All, OneShotClip, ::testing::ValuesIn(OneShotNames()),
                         [](const auto& info) { return std::string(info.param); });

TEST(ClipSynth, NamesTheWholePalette) {
  for (std::string_view name :
       {"pop", "drop",  "coin",  "cash", "whoosh", "build",  "levelUp", "upgrade", "step",  "chair",   "wash",
        "cut", "nails", "click", "full", "spawn",  "engine", "horn",    "type",    "music", "ambience"}) {
    EXPECT_NE(std::find(SynthesizedClipNames().begin(), SynthesizedClipNames().end(), name),
              SynthesizedClipNames().end())
        << name;
  }
  EXPECT_FALSE(SynthesizeClip("no such sound").has_value());
}

// A loop repeats for as long as its owner keeps it on (a car driving, a whole session of music
// and room sound): the wrap from the last sample to the first must be no bigger a step than the
// wave takes anywhere else.
TEST(ClipSynth, LoopsWrapWithoutAJump) {
  for (std::string_view name : SynthesizedClipNames()) {
    const AudioClip clip = *SynthesizeClip(name);
    EXPECT_EQ(clip.loopable, IsLoop(name)) << name;
    if (!clip.loopable) continue;
    float largestStep = 0;
    for (std::size_t i = 1; i < clip.samples.size(); ++i)
      largestStep = std::max(largestStep, std::fabs(clip.samples[i] - clip.samples[i - 1]));
    EXPECT_LE(std::fabs(clip.samples.front() - clip.samples.back()), largestStep) << name;
  }
}

}  // namespace
}  // namespace engine

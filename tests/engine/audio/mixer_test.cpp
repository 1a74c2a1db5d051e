/*
 * Drives the mixer by hand: each test starts voices, pulls an exact number of stereo frames
 * through Mix and compares the samples with values worked out beforehand. Voices advance only
 * while frames are mixed, so a fade, a ramp or the end of a clip is reached by pulling frames,
 * never by waiting. Constant, ramp and sine clips are chosen so that the output shows gain, read
 * position or waveform directly. Most tests pull through one fixture; the limiter, pitch,
 * voice-limit and thread tests build their own mixers.
 */
#include "engine/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace engine {
namespace {

constexpr int kRate = 48000;
constexpr int kFadeFrames = 240;  // 5 ms at 48 kHz

// With a constant clip each output sample is simply the sum of value times gain, so levels can be
// compared directly. Where a test counts audible frames the value must be non-zero, because
// silence is recognised by an exact 0.
AudioClip ConstantClip(const char* name, int frames, float value, int rate = kRate) {
  AudioClip clip;
  clip.name = name;
  clip.samples.assign(static_cast<std::size_t>(frames), value);
  clip.sampleRate = rate;
  return clip;
}

// samples[i] = 0.5 i / frames: linear interpolation between samples is then exactly a ramp, and
// it stays under the limiter's threshold.
AudioClip RampClip(int frames) {
  AudioClip clip;
  clip.name = "ramp";
  for (int i = 0; i < frames; ++i)
    clip.samples.push_back(0.5f * static_cast<float>(i) / static_cast<float>(frames));
  return clip;
}

// The wave starts at exactly zero, so a sine's first frame would be counted as silent; the tests
// that count frames use constant clips instead.
AudioClip SineClip(int frames, float freq, float amplitude) {
  AudioClip clip;
  clip.name = "sine";
  for (int i = 0; i < frames; ++i)
    clip.samples.push_back(amplitude * std::sin(2.0f * 3.14159265f * freq * static_cast<float>(i) / kRate));
  return clip;
}

// Each test gets a fresh fixture, so no voice, fade or master volume carries over from another
// test. Successive pulls within one test continue from where the last one stopped.
class MixerTest : public ::testing::Test {
 protected:
  // Mixes `frames` frames, checks both channels match, and returns the left one.
  std::vector<float> Pull(int frames) {
    // The buffer is filled with 123, a level no mix can reach, so a frame that Mix left untouched
    // or merely added to would stand out.
    std::vector<float> stereo(2 * static_cast<std::size_t>(frames), 123.0f);
    mixer.Mix(stereo.data(), frames);
    std::vector<float> left(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "frame " << i;
      left[i] = stereo[2 * i];
    }
    return left;
  }

  // Compares with exactly zero, so the last faint frames of a fade still count as audible.
  static int AudibleFrames(const std::vector<float>& out) {
    return static_cast<int>(std::count_if(out.begin(), out.end(), [](float s) { return s != 0.0f; }));
  }

  Mixer mixer;
};

// The sum, 0.2 + 0.3 * 0.5 = 0.35, is low enough that the limiter must leave it alone. It also
// holds from the first frame, so a new voice starts at its full gain with no fade in.
TEST_F(MixerTest, QuietVoicesSumExactly) {
  AudioClip a = ConstantClip("a", 1000, 0.2f);
  AudioClip b = ConstantClip("b", 1000, 0.3f);
  mixer.Play(a);
  mixer.Play(b, 0.5f);
  for (float s : Pull(500)) ASSERT_FLOAT_EQ(s, 0.2f + 0.15f);
}

TEST_F(MixerTest, SilentWithNothingPlaying) {
  for (float s : Pull(600)) ASSERT_EQ(s, 0.0f);
}

struct PileUp {
  int voices;
  float level;  // of each voice; negative for a pile below zero
};

// Builds its mixer in the test body, since a parameterised suite needs a fixture of its own.
class MixerLimiter : public ::testing::TestWithParam<PileUp> {};

// However many voices pile up, the device never sees a sample outside [-1, 1], and the limiter
// does not squash a loud mix to nothing either.
TEST_P(MixerLimiter, KeepsOutputWithinFullScale) {
  const PileUp pile = GetParam();
  Mixer mixer;
  AudioClip constant = ConstantClip("c", 20000, pile.level);
  // Amplitude takes the absolute level, so the negative pile differs only in its constant voices.
  AudioClip sine = SineClip(20000, 220.0f, std::fabs(pile.level));
  // Even voices hold a constant level and odd ones swing, so the limiter meets both a steady
  // offset and a moving wave. Four voices at 0.9, for example, sum to as much as 3.6 before
  // limiting.
  for (int i = 0; i < pile.voices; ++i) mixer.Play(i % 2 == 0 ? constant : sine);
  std::vector<float> out(2 * 8000);
  mixer.Mix(out.data(), 8000);
  float peak = 0;
  for (float s : out) {
    ASSERT_LE(std::fabs(s), 1.0f);
    peak = std::max(peak, std::fabs(s));
  }
  EXPECT_GT(peak, 0.6f);
}

INSTANTIATE_TEST_SUITE_P(Piles, MixerLimiter,
                         ::testing::Values(PileUp{2, 0.5f}, PileUp{4, 0.9f}, PileUp{16, 0.5f},
                                           PileUp{32, 1.0f}, PileUp{32, -1.0f}));

// A loud pile is turned down as a whole, not squared off: once the limiter has caught it, the
// output is the same wave, scaled, with only the release's small ripple in its gain.
TEST(MixerLimiterShape, TurnsALoudPileDownRatherThanClippingIt) {
  Mixer mixer;
  AudioClip sine = SineClip(20000, 220.0f, 0.9f);
  for (int i = 0; i < 4; ++i) mixer.Play(sine);
  std::vector<float> out(2 * 20000);
  mixer.Mix(out.data(), 20000);
  float lowest = 1e9f, highest = 0;
  // The first 4800 frames, 0.1 s, are skipped so the limiter has settled before its gain is
  // measured.
  for (int i = 4800; i < 20000; ++i) {
    // This is what four equal voices add up to without limiting: a sine with a peak of 3.6.
    // Dividing the output by it gives the gain applied at that frame.
    const float in = 4.0f * sine.samples[i];
    // Near a zero crossing the division would blow up rounding errors, so only frames above half
    // the peak, 1.8, are measured.
    if (std::fabs(in) < 0.5f * 3.6f) continue;
    const float gain = out[2 * i] / in;
    lowest = std::min(lowest, gain);
    highest = std::max(highest, gain);
  }
  EXPECT_GT(lowest, 0.0f);
  // Clipping would lower the gain at the crests far more than at half height, so a spread under 5
  // percent shows that the wave kept its shape.
  EXPECT_LT(highest / lowest, 1.05f);
  EXPECT_NEAR(highest, Mixer::kLimiterThreshold / 3.6f, 0.02f);
}

// The read position moves by pitch * clipRate / output rate per frame, and a voice is heard while
// that position lies inside the clip. The count therefore rounds up: 1001 samples at pitch 4 are
// read at 0, 4, ... 1000, which is 251 frames and not 250.
struct PitchCase {
  float pitch;
  int clipRate;
  int clipFrames;
  int expectedFrames;
};

class MixerPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(MixerPitch, PlaysForClipLengthOverPitch) {
  const PitchCase c = GetParam();
  Mixer mixer;
  AudioClip clip = ConstantClip("c", c.clipFrames, 0.25f, c.clipRate);
  VoiceId voice = mixer.Play(clip, 1.0f, c.pitch);
  std::vector<float> out(2 * 5000);
  mixer.Mix(out.data(), 5000);
  int audible = 0;
  for (int i = 0; i < 5000; ++i) audible += out[2 * i] != 0.0f ? 1 : 0;
  EXPECT_EQ(audible, c.expectedFrames);
  EXPECT_FALSE(mixer.IsPlaying(voice));
}

INSTANTIATE_TEST_SUITE_P(
    Rates, MixerPitch,
    ::testing::Values(PitchCase{1.0f, kRate, 1000, 1000}, PitchCase{2.0f, kRate, 1000, 500},
                      PitchCase{0.5f, kRate, 1000, 2000}, PitchCase{4.0f, kRate, 1001, 251},
                      // a file at half the output rate lasts twice the frames
                      PitchCase{1.0f, kRate / 2, 1000, 2000}, PitchCase{2.0f, kRate / 2, 1000, 1000}));

// Frame i reads position i / 2, where the ramp holds 0.5 * (i / 2) / 100 = 0.25 * i / 100. Odd
// frames fall between two samples, so frame 3 must give the mean of samples 1 and 2. Stopping at
// 190 frames keeps the reads clear of the clip's last sample.
TEST_F(MixerTest, HalfPitchInterpolatesBetweenSamples) {
  AudioClip ramp = RampClip(100);
  mixer.Play(ramp, 1.0f, 0.5f);
  std::vector<float> out = Pull(190);
  for (int i = 0; i < 190; ++i)
    ASSERT_NEAR(out[i], 0.25f * static_cast<float>(i) / 100.0f, 1e-6f) << "frame " << i;
}

TEST_F(MixerTest, OneShotEndsOnTheFrameOfItsLastSample) {
  AudioClip clip = ConstantClip("c", 1000, 0.1f);
  VoiceId voice = mixer.Play(clip);
  EXPECT_TRUE(mixer.IsPlaying(voice));
  EXPECT_EQ(mixer.PlayingCount(), 1);
  // 999 of the 1000 frames leave exactly one to play, which pins the end to a single frame.
  Pull(999);
  EXPECT_TRUE(mixer.IsPlaying(voice));
  Pull(1);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  EXPECT_EQ(mixer.PlayingCount(), 0);
  for (float s : Pull(100)) ASSERT_EQ(s, 0.0f);
}

TEST_F(MixerTest, LoopKeepsPlayingAndWrapsOntoItsStart) {
  AudioClip ramp = RampClip(100);
  VoiceId voice = mixer.Play(ramp, 1.0f, 1.0f, true);
  std::vector<float> out = Pull(10000);
  EXPECT_TRUE(mixer.IsPlaying(voice));
  for (int i = 0; i + 100 < 10000; ++i) ASSERT_FLOAT_EQ(out[i], out[i + 100]) << "frame " << i;
  // Between its last sample and its first, at half pitch, a loop reads halfway between the two.
  AudioClip raised = RampClip(100);
  // Lifting the ramp makes its first sample 0.1 instead of 0, so blending towards the loop's start
  // can be told apart from blending towards silence: 0.3475 against 0.2975.
  for (float& sample : raised.samples) sample += 0.1f;
  Mixer slow;
  VoiceId half = slow.Play(raised, 1.0f, 0.5f, true);
  std::vector<float> stereo(2 * 400);
  slow.Mix(stereo.data(), 400);
  // At half pitch frame 199 reads position 99.5, between the last sample and the first; frame 200
  // reads position 100, which wraps to 0.
  EXPECT_NEAR(stereo[2 * 199], 0.5f * (raised.samples.back() + raised.samples.front()), 1e-6f);
  EXPECT_NEAR(stereo[2 * 200], raised.samples.front(), 1e-6f);
  EXPECT_TRUE(slow.IsPlaying(half));
}

TEST_F(MixerTest, StopFadesOutInsteadOfCutting) {
  AudioClip clip = ConstantClip("c", 48000, 0.5f);
  VoiceId voice = mixer.Play(clip);
  Pull(100);
  mixer.Stop(voice);
  // The voice reads as stopped at once, although its fade is still to be mixed.
  EXPECT_FALSE(mixer.IsPlaying(voice));
  std::vector<float> out = Pull(2 * kFadeFrames);
  // Spread over 240 frames, a fade from 0.5 drops only about 0.002 a frame, so the first frame
  // must still be close to full level.
  EXPECT_GT(out[0], 0.49f);
  for (int i = 1; i < kFadeFrames; ++i) ASSERT_LE(out[i], out[i - 1]);
  for (int i = kFadeFrames; i < 2 * kFadeFrames; ++i) ASSERT_EQ(out[i], 0.0f);
}

// With nothing heard yet there is no level to fade from, so stopping must drop the voice outright
// rather than play a fade.
TEST_F(MixerTest, PlayStoppedBeforeAnyMixIsNeverHeard) {
  AudioClip clip = ConstantClip("c", 1000, 0.5f);
  mixer.Stop(mixer.Play(clip));
  EXPECT_EQ(AudibleFrames(Pull(1000)), 0);
}

TEST_F(MixerTest, StopAllSilencesEveryVoice) {
  AudioClip clip = ConstantClip("c", 48000, 0.1f);
  std::vector<VoiceId> voices{mixer.Play(clip), mixer.Play(clip, 1, 1, true), mixer.Play(clip)};
  Pull(10);
  mixer.StopAll();
  for (VoiceId v : voices) EXPECT_FALSE(mixer.IsPlaying(v));
  // This pull uses up the fades; only the frames after it must be silent.
  Pull(kFadeFrames);
  EXPECT_EQ(AudibleFrames(Pull(100)), 0);
}

TEST_F(MixerTest, VolumeChangesRampToTheNewLevel) {
  AudioClip clip = ConstantClip("c", 48000, 0.4f);
  VoiceId voice = mixer.Play(clip);
  Pull(10);
  mixer.SetVolume(voice, 0.5f);
  // The extra 10 frames put the last sample past the ramp, where the level must be exact: 0.4 *
  // 0.5 = 0.2, then 0.1 once the master is halved too.
  std::vector<float> out = Pull(kFadeFrames + 10);
  EXPECT_GT(out[0], 0.39f);  // no jump
  EXPECT_FLOAT_EQ(out.back(), 0.2f);
  mixer.SetMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(mixer.masterVolume(), 0.5f);
  EXPECT_FLOAT_EQ(Pull(kFadeFrames + 10).back(), 0.1f);
}

TEST_F(MixerTest, PitchChangeShortensTheRest) {
  AudioClip clip = ConstantClip("c", 1000, 0.1f);
  VoiceId voice = mixer.Play(clip);
  Pull(200);
  mixer.SetPitch(voice, 2.0f);
  // 200 samples are already played, and the remaining 800 at double pitch take 400 frames.
  EXPECT_EQ(AudibleFrames(Pull(1000)), 400);
  EXPECT_FALSE(mixer.IsPlaying(voice));
}

TEST(MixerVoices, OldestOneShotIsStolenWhenFull) {
  Mixer mixer({.maxVoices = 4});
  AudioClip clip = ConstantClip("c", 48000, 0.1f);
  std::vector<VoiceId> voices;
  for (int i = 0; i < 4; ++i) voices.push_back(mixer.Play(clip));
  std::vector<float> first(2 * 10);
  // Mixing a few frames first makes the voices audible, so the stolen one has a level to fade
  // from.
  mixer.Mix(first.data(), 10);
  VoiceId fifth = mixer.Play(clip, 0.3f);
  ASSERT_TRUE(fifth);
  EXPECT_FALSE(mixer.IsPlaying(voices[0]));
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(mixer.IsPlaying(voices[i]));
  EXPECT_TRUE(mixer.IsPlaying(fifth));
  EXPECT_EQ(mixer.PlayingCount(), 4);
  // The stolen voice fades under the new one rather than cutting off.
  mixer.Mix(first.data(), 1);
  // Three old voices give 0.3, the new one 0.03 and the stolen one still nearly 0.1, about 0.43 in
  // all. A hard cut would leave 0.33.
  EXPECT_GT(first[0], 0.42f);

  // The stolen id reads as gone: it must not reach the voice now in its slot.
  mixer.SetVolume(voices[0], 0.0f);
  mixer.Stop(voices[0]);
  EXPECT_TRUE(mixer.IsPlaying(fifth));
  std::vector<float> out(2 * kFadeFrames);
  mixer.Mix(out.data(), kFadeFrames);
  // The fade is over by this frame, leaving 0.33. A lower sum would mean that the stale id had
  // reached the new voice.
  EXPECT_NEAR(out[2 * (kFadeFrames - 1)], 3 * 0.1f + 0.1f * 0.3f, 1e-6f);
}

TEST(MixerVoices, LoopsAreNeverStolen) {
  Mixer mixer({.maxVoices = 3});
  AudioClip clip = ConstantClip("c", 48000, 0.1f);
  VoiceId loopA = mixer.Play(clip, 1, 1, true);
  VoiceId shot = mixer.Play(clip);
  VoiceId loopB = mixer.Play(clip, 1, 1, true);
  VoiceId loopC = mixer.Play(clip, 1, 1, true);  // takes the one-shot's slot
  EXPECT_FALSE(mixer.IsPlaying(shot));
  // Every slot now holds a loop, so a further one-shot is refused with an id that tests false.
  VoiceId refused = mixer.Play(clip);
  EXPECT_FALSE(refused);
  EXPECT_FALSE(mixer.IsPlaying(refused));
  for (VoiceId v : {loopA, loopB, loopC}) EXPECT_TRUE(mixer.IsPlaying(v));
  mixer.Stop(loopB);
  // The slot of a stopped loop can be taken at once, with no Mix in between.
  EXPECT_TRUE(mixer.Play(clip));
}

TEST(MixerVoices, EndedVoiceFreesItsSlotForTheNext) {
  Mixer mixer({.maxVoices = 1});
  AudioClip shortClip = ConstantClip("s", 10, 0.1f);
  VoiceId first = mixer.Play(shortClip);
  std::vector<float> out(2 * 20);
  mixer.Mix(out.data(), 20);
  VoiceId second = mixer.Play(shortClip);
  EXPECT_FALSE(mixer.IsPlaying(first));
  EXPECT_TRUE(mixer.IsPlaying(second));
  // Both plays use the only slot, so the ids must differ for an old one not to name the new voice.
  EXPECT_NE(first, second);
}

TEST(MixerVoices, EmptyClipGivesNoVoice) {
  Mixer mixer;
  AudioClip empty;
  empty.name = "empty";
  VoiceId voice = mixer.Play(empty);
  EXPECT_FALSE(voice);
  EXPECT_EQ(mixer.PlayingCount(), 0);
}

// The device thread mixes while the game thread plays and stops. Whatever the interleaving,
// nothing tears: output stays in range and every voice is accounted for at the end.
TEST(MixerThreads, MixesWhileTheMainThreadCommands) {
  Mixer mixer({.maxVoices = 8});
  AudioClip clip = SineClip(2000, 440.0f, 0.5f);
  AudioClip hum = SineClip(4800, 100.0f, 0.3f);
  // A plain bool is enough because only the device thread touches it until join; reading it
  // earlier would be a data race.
  bool inRange = true;
  std::thread device([&] {
    std::vector<float> buffer(2 * 256);
    for (int i = 0; i < 400; ++i) {
      mixer.Mix(buffer.data(), 256);
      for (float s : buffer) inRange = inRange && std::fabs(s) <= 1.0f;
    }
  });
  for (int i = 0; i < 3000; ++i) {
    // Every seventh play is a loop, and loops not stopped below hold their slots. Once they fill
    // all eight, Play refuses and the calls below run on an empty id, which must be harmless.
    VoiceId v = mixer.Play(i % 7 == 0 ? hum : clip, 0.8f, 1.0f + 0.001f * (i % 50), i % 7 == 0);
    mixer.SetVolume(v, 0.5f);
    if (i % 3 == 0) mixer.Stop(v);
    if (i % 11 == 0) mixer.SetMasterVolume(0.5f + 0.01f * (i % 40));
  }
  device.join();
  EXPECT_TRUE(inRange);
  mixer.StopAll();
  EXPECT_EQ(mixer.PlayingCount(), 0);
  std::vector<float> buffer(2 * 512);
  mixer.Mix(buffer.data(), 512);
  // The first block carries the fades left by StopAll; the second overwrites it, and only that one
  // must be silent.
  mixer.Mix(buffer.data(), 512);
  for (float s : buffer) ASSERT_EQ(s, 0.0f);
}

}  // namespace
}  // namespace engine

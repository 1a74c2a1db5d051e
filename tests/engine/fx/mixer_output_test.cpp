#include "engine/fx/mixer_output.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/fx/audio_source.hpp"
#include "engine/fx/audio_system.hpp"

using namespace engine;

namespace {

constexpr int kFadeFrames = 240;  // the mixer's 5 ms stop fade at 48 kHz
constexpr int kTickFrames = 480;
constexpr float kTick = 0.2f;
constexpr float kHum = 0.1f;

AudioClip Constant(const char* name, int frames, float level, bool loopable = false) {
  AudioClip clip;
  clip.name = name;
  clip.samples.assign(static_cast<size_t>(frames), level);
  clip.loopable = loopable;
  return clip;
}

ClipLibrary TestClips() {
  ClipLibrary clips;
  clips.Add(Constant("tick", kTickFrames, kTick));
  clips.Add(Constant("hum", 4800, kHum, true));
  return clips;
}

// No device anywhere: the test pulls samples itself, as the audio thread would.
class MixerOutputTest : public ::testing::Test {
 protected:
  // Mixes `frames` frames, checks both channels match, and returns the left one.
  std::vector<float> Pull(int frames) {
    std::vector<float> stereo(2 * static_cast<size_t>(frames), 123.0f);
    mixer.Mix(stereo.data(), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "frame " << i;
      left[i] = stereo[2 * i];
    }
    return left;
  }
  static int Audible(const std::vector<float>& out) {
    return static_cast<int>(std::count_if(out.begin(), out.end(), [](float s) { return s != 0.0f; }));
  }

  ClipLibrary clips = TestClips();
  Mixer mixer{MixerSettings{.maxVoices = 2}};
  MixerOutput output{mixer, clips};
};

struct PlayCase {
  float volume;
  float pitch;
  float level;  // of each mixed sample
  int frames;   // how long it sounds
};

class MixerOutputPlay : public MixerOutputTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(MixerOutputPlay, MixesTheNamedClipAtItsVolumeAndPitchUntilItEnds) {
  const PlayCase c = GetParam();
  const uint64_t id = output.Play("tick", c.volume, c.pitch, false);
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(output.IsPlaying(id));
  std::vector<float> out = Pull(2 * kTickFrames + 10);
  EXPECT_FLOAT_EQ(out[0], c.level);
  EXPECT_FLOAT_EQ(out[c.frames / 2], c.level);
  EXPECT_EQ(Audible(out), c.frames);
  EXPECT_FALSE(output.IsPlaying(id));
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerOutputPlay,
                         ::testing::Values(PlayCase{1.0f, 1.0f, kTick, kTickFrames},
                                           PlayCase{0.5f, 1.0f, 0.5f * kTick, kTickFrames},
                                           PlayCase{1.0f, 2.0f, kTick, kTickFrames / 2},
                                           PlayCase{2.0f, 0.5f, 2.0f * kTick, 2 * kTickFrames}));

TEST_F(MixerOutputTest, UnknownClipGivesNoVoiceAndSilence) {
  EXPECT_EQ(output.Play("missing", 1.0f, 1.0f, false), 0u);
  EXPECT_EQ(output.Play("missing", 1.0f, 1.0f, true), 0u);  // asked again: still nothing
  EXPECT_FALSE(output.IsPlaying(0));
  EXPECT_EQ(mixer.PlayingCount(), 0);
  EXPECT_EQ(Audible(Pull(100)), 0);
}

TEST_F(MixerOutputTest, LoopPlaysOnUntilStoppedAndStopSilencesOnlyItsVoice) {
  const uint64_t hum = output.Play("hum", 1.0f, 1.0f, true);
  const uint64_t tick = output.Play("tick", 1.0f, 1.0f, false);
  ASSERT_NE(hum, 0u);
  ASSERT_NE(tick, 0u);
  EXPECT_NE(hum, tick);
  Pull(kTickFrames);  // the tick ends, the hum wraps round its end
  Pull(4800);
  EXPECT_FALSE(output.IsPlaying(tick));
  EXPECT_TRUE(output.IsPlaying(hum));

  const uint64_t second = output.Play("tick", 1.0f, 1.0f, false);
  Pull(10);
  output.Stop(0);           // ignored
  output.Stop(tick);        // finished: ignored
  output.Stop(0xdead0007);  // never handed out: ignored
  EXPECT_TRUE(output.IsPlaying(hum));
  EXPECT_TRUE(output.IsPlaying(second));
  output.Stop(hum);
  EXPECT_FALSE(output.IsPlaying(hum));
  EXPECT_TRUE(output.IsPlaying(second));
  std::vector<float> out = Pull(kFadeFrames + 10);
  EXPECT_FLOAT_EQ(out.back(), kTick);  // the hum faded away under the tick
}

// An id names one play, not a voice slot: once its play ended, it must not reach the next play
// the mixer put in the same slot.
TEST(MixerOutputIds, StaleIdDoesNotReachTheNextPlayInItsSlot) {
  ClipLibrary clips = TestClips();
  Mixer mixer{MixerSettings{.maxVoices = 1}};
  MixerOutput output{mixer, clips};
  const uint64_t first = output.Play("tick", 1.0f, 1.0f, false);
  std::vector<float> scratch(2 * kTickFrames);
  mixer.Mix(scratch.data(), kTickFrames);
  const uint64_t next = output.Play("hum", 1.0f, 1.0f, true);
  ASSERT_NE(next, 0u);
  EXPECT_NE(next, first);
  EXPECT_FALSE(output.IsPlaying(first));
  output.Stop(first);
  EXPECT_TRUE(output.IsPlaying(next));
  EXPECT_EQ(MixerOutput::ToVoice(next), (VoiceId{0, MixerOutput::ToVoice(first).generation + 1}));
  EXPECT_EQ(MixerOutput::ToId(VoiceId{}), 0u);  // a refused play
}

// The world as a desktop runs it, minus the device: sources play through the AudioSystem into a
// real mixer, and the AudioSystem's log is the only record of what was asked for.
class AudibleWorld : public MixerOutputTest {
 protected:
  void SetUp() override { audio().SetOutput(std::make_unique<MixerOutput>(mixer, clips)); }
  AudioSource& Source(const char* clip) {
    AudioSource& s = world.CreateObject(clip).AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = clip;
    return s;
  }
  AudioSystem& audio() { return world.Service<AudioSystem>(); }
  World world;
};

TEST_F(AudibleWorld, EachPlayIsRecordedOnceAndHeard) {
  AudioSource& tick = Source("tick");
  tick.volume = 0.5f;
  tick.pitch = 2.0f;
  world.Step(2);
  tick.Play();
  ASSERT_EQ(audio().recordedPlays().size(), 1u);
  const SoundPlay& p = audio().recordedPlays()[0];
  EXPECT_EQ(p.clip, "tick");
  EXPECT_FLOAT_EQ(p.volume, 0.5f);
  EXPECT_FLOAT_EQ(p.pitch, 2.0f);
  EXPECT_EQ(p.frame, 2u);
  EXPECT_EQ(mixer.PlayingCount(), 1);
  EXPECT_TRUE(tick.isPlaying());
  std::vector<float> out = Pull(kTickFrames);
  EXPECT_FLOAT_EQ(out[0], 0.5f * kTick);
  EXPECT_EQ(Audible(out), kTickFrames / 2);
  EXPECT_FALSE(tick.isPlaying());

  world.Step();
  tick.Play();  // a replay is a new record, not a rewrite of the old one
  EXPECT_EQ(audio().PlayCount("tick"), 2);
  ASSERT_NE(audio().LastPlay("tick"), nullptr);
  EXPECT_EQ(audio().LastPlay("tick")->frame, 3u);
  EXPECT_EQ(audio().LastPlay("hum"), nullptr);
}

TEST_F(AudibleWorld, UnknownAndRefusedPlaysAreRecordedOnceButNotHeard) {
  AudioSource& typo = Source("tikc");
  typo.Play();
  EXPECT_FALSE(typo.isPlaying());
  // Both voices hold loops, which the mixer never steals: the next one-shot is refused.
  for (int i = 0; i < 2; ++i) {
    AudioSource& hum = Source("hum");
    hum.loop = true;
    hum.Play();
  }
  AudioSource& tick = Source("tick");
  tick.Play();
  EXPECT_FALSE(tick.isPlaying());

  EXPECT_EQ(audio().PlayCount("tikc"), 1);
  EXPECT_EQ(audio().PlayCount("hum"), 2);
  EXPECT_EQ(audio().PlayCount("tick"), 1);
  EXPECT_EQ(audio().recordedPlays().size(), 4u);
  EXPECT_EQ(mixer.PlayingCount(), 2);
  EXPECT_FLOAT_EQ(Pull(10).back(), 2 * kHum);  // the two hums, nothing else
}

TEST_F(AudibleWorld, SilencedWorldStillRecords) {
  AudioSource& tick = Source("tick");
  tick.Play();
  audio().SetOutput(nullptr);
  EXPECT_FALSE(tick.isPlaying());
  tick.Play();
  EXPECT_EQ(audio().PlayCount("tick"), 2);
  EXPECT_EQ(mixer.PlayingCount(), 1);  // only the play made while audible reached the mixer
}

}  // namespace

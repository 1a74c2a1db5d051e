#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/fx/audio_source.hpp"
#include "engine/fx/audio_system.hpp"
#include "engine/fx/guide_arrow_renderer.hpp"
#include "engine/fx/haptics.hpp"

using namespace engine;

namespace {

// Stands in for the mixer: remembers what it was asked and which voices are still on.
struct FakeOutput : AudioOutput {
  std::vector<std::string> log;
  std::set<uint64_t> playing;
  uint64_t nextId = 100;
  std::map<uint64_t, float> volumes;
  uint64_t Play(const std::string& clip, float volume, float, bool) override {
    if (clip == "missing") return 0;
    log.push_back("play " + clip);
    playing.insert(nextId);
    volumes[nextId] = volume;
    return nextId++;
  }
  void SetVolume(uint64_t id, float volume) override { volumes[id] = volume; }
  void Stop(uint64_t id) override {
    log.push_back("stop " + std::to_string(id));
    playing.erase(id);
  }
  bool IsPlaying(uint64_t id) const override { return playing.count(id) > 0; }
};

class Sound : public ::testing::Test {
 protected:
  // The object stays unplaced until the fields are set, since placing an active source with
  // playOnAwake can start it at once, and it must find its clip by then.
  AudioSource& MakeSource(const std::string& clip, bool playOnAwake = false, bool active = true) {
    GameObject& go = world.CreateUnplaced("Source");
    AudioSource& s = go.AddComponent<AudioSource>();
    s.clip = clip;
    s.playOnAwake = playOnAwake;
    if (!active) go.SetActive(false);
    world.Place(go);
    return s;
  }
  FakeOutput& AttachFake() {
    auto fake = std::make_unique<FakeOutput>();
    // The reference is taken before the move, which hands ownership to the audio system; it must
    // not be used once that output is gone.
    FakeOutput& ref = *fake;
    audio().SetOutput(std::move(fake));
    return ref;
  }
  AudioSystem& audio() { return world.Service<AudioSystem>(); }
  World world;
};

}  // namespace

TEST_F(Sound, PlayIsRecordedWithClipVolumePitchAndFrame) {
  AudioSource& s = MakeSource("pickUp_2");
  s.volume = 0.7f;
  s.pitch = 1.25f;
  world.Step(3);
  s.Play();
  ASSERT_EQ(audio().recordedPlays().size(), 1u);
  const SoundPlay& p = audio().recordedPlays()[0];
  EXPECT_EQ(p.clip, "pickUp_2");
  EXPECT_FLOAT_EQ(p.volume, 0.7f);
  EXPECT_FLOAT_EQ(p.pitch, 1.25f);
  EXPECT_FALSE(p.loop);
  EXPECT_EQ(p.frame, 3u);
  // Silent world: recorded, but nothing is heard.
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(Sound, PlayOnAwakePlaysOnEachActivation) {
  AudioSource& awake = MakeSource("chime", true, /*active=*/false);
  AudioSource& quiet = MakeSource("hush", false);
  EXPECT_EQ(audio().PlayCount("chime"), 0);
  awake.gameObject().SetActive(true);
  // Switching off in between makes the second SetActive(true) a real activation: two activations,
  // two plays.
  awake.gameObject().SetActive(false);
  awake.gameObject().SetActive(true);
  EXPECT_EQ(audio().PlayCount("chime"), 2);
  EXPECT_EQ(audio().PlayCount("hush"), 0);
  quiet.Play();
  EXPECT_EQ(audio().PlayCount("hush"), 1);
}

TEST_F(Sound, PlayRestartsFromTheBeginningAndStopAndDeactivationSilence) {
  FakeOutput& fake = AttachFake();
  AudioSource& s = MakeSource("hum");
  s.loop = true;
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  s.Play();  // cut the first voice, start over
  EXPECT_EQ(fake.log, (std::vector<std::string>{"play hum", "stop 100", "play hum"}));
  EXPECT_TRUE(s.isPlaying());
  EXPECT_TRUE(audio().recordedPlays().back().loop);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(fake.log.back(), "stop 101");

  s.Play();
  s.gameObject().SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(fake.log.back(), "stop 102");
}

TEST_F(Sound, VoiceEndingOnItsOwnReadsAsNotPlaying) {
  FakeOutput& fake = AttachFake();
  AudioSource& s = MakeSource("pop");
  s.Play();
  // Clearing the set without a Stop call means isPlaying has to ask the output, not rely on having
  // started a voice.
  fake.playing.clear();  // the clip ran out
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(Sound, RefusedAndEmptyPlays) {
  FakeOutput& fake = AttachFake();
  AudioSource& missing = MakeSource("missing");
  missing.Play();
  EXPECT_FALSE(missing.isPlaying());
  EXPECT_EQ(audio().PlayCount("missing"), 1);  // asked for, so logged
  AudioSource& empty = MakeSource("", true);
  empty.Play();
  EXPECT_EQ(audio().recordedPlays().size(), 1u);  // no clip, nothing to log
  EXPECT_TRUE(fake.log.empty());
}

// Music set to play on awake in a scene loaded before the sound device opened still plays once
// it opens; a one-shot asked for in silence is gone, and a loop stopped before then never starts.
TEST_F(Sound, LoopsAskedForInSilenceStartWhenAnOutputComes) {
  AudioSource& music = MakeSource("tune", true);
  music.loop = true;
  music.Play();  // again, while still silent: the first waiting loop is dropped
  AudioSource& hum = MakeSource("hum");
  hum.loop = true;
  hum.Play();
  hum.Stop();
  MakeSource("pop").Play();
  EXPECT_FALSE(music.isPlaying());
  FakeOutput& fake = AttachFake();
  EXPECT_EQ(fake.log, (std::vector<std::string>{"play tune"}));
  EXPECT_TRUE(music.isPlaying());
  music.Stop();
  EXPECT_EQ(fake.log.back(), "stop 100");
  EXPECT_FALSE(music.isPlaying());
}

// A channel's volume scales what the output hears, reaches the voices of that channel already
// playing, and leaves the log with what the game asked for.
TEST_F(Sound, ChannelVolumesScalePlaysAndReachPlayingVoices) {
  FakeOutput& fake = AttachFake();
  AudioSource& music = MakeSource("tune");
  music.loop = true;
  music.volume = 0.5f;
  music.channel = SoundChannel::Music;
  AudioSource& pop = MakeSource("pop");
  audio().SetChannelVolume(SoundChannel::Music, 0.4f);
  music.Play();
  pop.Play();
  EXPECT_FLOAT_EQ(fake.volumes[100], 0.2f);
  EXPECT_FLOAT_EQ(fake.volumes[101], 1.0f);
  audio().SetChannelVolume(SoundChannel::Music, 0.0f);
  audio().SetChannelVolume(SoundChannel::Effects, 2.0f);  // clamped to full
  EXPECT_FLOAT_EQ(fake.volumes[100], 0.0f);
  EXPECT_FLOAT_EQ(fake.volumes[101], 1.0f);
  EXPECT_FLOAT_EQ(audio().channelVolume(SoundChannel::Effects), 1.0f);
  EXPECT_FLOAT_EQ(audio().LastPlay("tune")->volume, 0.5f);
  EXPECT_EQ(audio().LastPlay("tune")->channel, SoundChannel::Music);
}

TEST(Haptics, VibrationsAreRecordedAndForwarded) {
  World world;
  Haptics& haptics = world.Service<Haptics>();
  std::vector<int> rumbled;
  haptics.Vibrate(40);  // no device yet: recorded only
  haptics.rumble = [&](int ms) { rumbled.push_back(ms); };
  world.Step(2);
  haptics.Vibrate(25);
  haptics.Vibrate(0);
  ASSERT_EQ(haptics.recordedVibrations().size(), 3u);
  EXPECT_EQ(haptics.recordedVibrations()[0].ms, 40);
  EXPECT_EQ(haptics.recordedVibrations()[0].frame, 0u);
  EXPECT_EQ(haptics.recordedVibrations()[1].ms, 25);
  EXPECT_EQ(haptics.recordedVibrations()[1].frame, 2u);
  EXPECT_EQ(rumbled, (std::vector<int>{25}));
  haptics.recording = false;
  haptics.Vibrate(10);
  EXPECT_EQ(haptics.recordedVibrations().size(), 3u);
  EXPECT_EQ(rumbled, (std::vector<int>{25, 10}));
}

// Hours of play: the log stops at its room and counts the rest; every request still rumbles.
TEST(Haptics, ALongSessionFillsTheLogOnceAndCountsWhatDoesNotFit) {
  World world;
  Haptics& haptics = world.Service<Haptics>();
  int rumbles = 0;
  haptics.rumble = [&](int) { ++rumbles; };
  const size_t extra = 10;
  for (size_t i = 0; i < Haptics::kRecorded + extra; ++i) haptics.Vibrate(30);
  EXPECT_EQ(haptics.recordedVibrations().size(), Haptics::kRecorded);
  EXPECT_EQ(haptics.unrecorded(), extra);
  EXPECT_EQ(rumbles, static_cast<int>(Haptics::kRecorded + extra));
  haptics.ClearRecorded();
  haptics.Vibrate(30);
  EXPECT_EQ(haptics.recordedVibrations().size(), 1u);
  EXPECT_EQ(haptics.unrecorded(), 0u);
}

TEST(GuideArrow, DrawsFromItsOriginOrItsObjectWhileShown) {
  World world;
  GameObject& player = world.CreateObject("Player");
  player.transform().SetPosition({1, 0, 2});
  GameObject& tutorial = world.CreateObject("Tutorial");
  tutorial.transform().SetPosition({9, 0, 9});
  GuideArrowRenderer& arrow = tutorial.AddComponent<GuideArrowRenderer>();
  arrow.SetTarget({4, 0, 7});
  EXPECT_EQ(arrow.from(), Vec3(9, 0, 9));
  arrow.origin = &player;
  EXPECT_EQ(arrow.from(), Vec3(1, 0, 2));
  EXPECT_EQ(GuideArrowRenderer::FindDrawn(world), &arrow);
  arrow.visible = false;
  EXPECT_EQ(GuideArrowRenderer::FindDrawn(world), nullptr);
  arrow.visible = true;
  tutorial.SetActive(false);  // goes away with its object
  EXPECT_EQ(GuideArrowRenderer::FindDrawn(world), nullptr);
  tutorial.SetActive(true);
  world.Destroy(player);
  world.Step();
  EXPECT_EQ(arrow.from(), Vec3(9, 0, 9));  // origin gone: back to its own object
}

// What the shipped salon asks to hear, from the world's record of plays: the guide's typing, the
// workers' service sounds, the music and the room, and the player's volume settings.
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/fx/audio_system.hpp"
#include "engine/ui/text.hpp"
#include "game/core/fx/sound_settings.hpp"
#include "tests/e2e/salon/shipped_salon.hpp"

namespace e2e {
namespace {

using engine::AudioSystem;
using engine::SoundChannel;

int PlaysBetween(const AudioSystem& audio, const std::string& clip, uint64_t from, uint64_t to) {
  int n = 0;
  for (const engine::SoundPlay& p : audio.recordedPlays())
    n += p.clip == clip && p.frame >= from && p.frame < to;
  return n;
}

TEST(SalonSound, TheGuideTypesAudiblyAndOnlyWhileItTypes) {
  // A new game: the guide's welcome types out from the start.
  testing_support::TestWorld fresh;
  fresh.LoadScene(ReadSalon());
  fresh.Advance(5.0);
  const int taps = fresh->Service<AudioSystem>().PlayCount("type");
  EXPECT_GT(taps, 15) << "the welcome types without a sound";
  EXPECT_LT(taps, static_cast<int>(5.0 / 0.06) + 2) << "taps closer together than a typist's";

  // A returning player meets no talk, so nothing types.
  testing_support::TestWorld back;
  testing_support::MarkTutorialDone(back.store());
  back.LoadScene(ReadSalon());
  back.Advance(5.0);
  EXPECT_EQ(back->Service<AudioSystem>().PlayCount("type"), 0);
}

class SalonSoundAfterTheTutorial : public ShippedSalon {};

TEST_F(SalonSoundAfterTheTutorial, MusicAndTheRoomLoopFromTheStartOnTheirChannels) {
  const AudioSystem& audio = tw->Service<AudioSystem>();
  const engine::SoundPlay* music = audio.LastPlay("music");
  const engine::SoundPlay* room = audio.LastPlay("ambience");
  ASSERT_NE(music, nullptr);
  ASSERT_NE(room, nullptr);
  EXPECT_TRUE(music->loop && room->loop);
  EXPECT_EQ(music->channel, SoundChannel::Music);
  EXPECT_EQ(room->channel, SoundChannel::Effects);
  EXPECT_EQ(audio.PlayCount("music"), 1) << "one loop, not one a frame";
}

// Each station's worker sounds its own work a few times while it works, and only then.
TEST_F(SalonSoundAfterTheTutorial, EachServiceSoundsWhileTheWorkerWorks) {
  struct Case {
    const char* worker;
    const char* trigger;
    const char* clip;
    int times;
  };
  const Case cases[] = {{"Salon/WashChair/Worker", "Banva", "wash", 4},
                        {"Salon/CutSite/Building/CutChair/Worker", "Chra", "cut", 4},
                        {"Salon/NailSite/Building/NailTable/Worker", "Manikur", "nails", 3}};
  auto& audio = tw->Service<AudioSystem>();
  for (const Case& c : cases) {
    engine::GameObject* worker = tw->Find(c.worker);
    ASSERT_NE(worker, nullptr) << c.worker;
    // The later stations stand on sites not yet built: their workers work all the same.
    for (engine::Transform* t = &worker->transform(); t; t = t->parent()) t->gameObject().SetActive(true);
    tw.Advance(1.0);
    const uint64_t before = tw->time.frameCount;
    EXPECT_EQ(audio.PlayCount(c.clip), 0) << c.clip << " before any work";
    worker->GetComponent<engine::Animator>()->SetTrigger(c.trigger);
    tw.Advance(5.0);
    EXPECT_EQ(PlaysBetween(audio, c.clip, before, tw->time.frameCount), c.times) << c.clip;
  }
}

TEST_F(SalonSoundAfterTheTutorial, VolumeSettingsReachTheChannelsAndAreKept) {
  auto* settings = tw->Find("Canvas/Sound")->GetComponent<game::SoundSettings>();
  ASSERT_NE(settings, nullptr);
  auto& audio = tw->Service<AudioSystem>();
  EXPECT_FLOAT_EQ(audio.channelVolume(SoundChannel::Music), 0.6f) << "a new player's music volume";
  EXPECT_FLOAT_EQ(audio.channelVolume(SoundChannel::Effects), 1.0f);
  struct Step {
    float music, effects;
  };
  // A quarter down a press, off back to full; the new player's 60 % leads into the steps.
  const Step steps[] = {{0.5f, 0.75f}, {0.25f, 0.5f}, {0.0f, 0.25f}, {1.0f, 0.0f}, {0.75f, 1.0f}};
  for (const Step& s : steps) {
    settings->CycleMusicVolume();
    settings->CycleEffectsVolume();
    EXPECT_FLOAT_EQ(audio.channelVolume(SoundChannel::Music), s.music);
    EXPECT_FLOAT_EQ(audio.channelVolume(SoundChannel::Effects), s.effects);
  }
  EXPECT_EQ(tw->Find("Canvas/Sound/Music/Label")->GetComponent<engine::Text>()->text, "Music 75%");
  EXPECT_EQ(tw->Find("Canvas/Sound/Effects/Label")->GetComponent<engine::Text>()->text, "Sounds 100%");
  settings->SetMusicVolume(7.0f);  // out of range: full
  EXPECT_FLOAT_EQ(settings->musicVolume(), 1.0f);
  settings->SetMusicVolume(0.25f);
  tw.Step(2);

  // The next run starts where the player left the settings.
  testing_support::TestWorld next(&tw.store());
  next.LoadScene(ReadSalon());
  next.Step(2);
  EXPECT_FLOAT_EQ(next->Service<AudioSystem>().channelVolume(SoundChannel::Music), 0.25f);
  EXPECT_FLOAT_EQ(next->Service<AudioSystem>().channelVolume(SoundChannel::Effects), 1.0f);
}

}  // namespace
}  // namespace e2e

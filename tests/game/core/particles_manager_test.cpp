/*
 * Checks the pools of particle effects, the footsteps that use them, and the sound manager's named
 * operations. The fixture writes one effect template to a scratch folder, points the asset
 * database at it, and builds a manager from the entries a test lists. Each entry becomes a queue
 * of inactive clones under its tag. A spawn takes the front clone, places and plays it, and moves
 * it to the back, so a queue that is too short reuses its oldest effect and never grows.
 * Vibrations and sounds are read back from the records their services keep.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/fx/audio_source.hpp"
#include "engine/fx/audio_system.hpp"
#include "engine/fx/haptics.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/scene/asset_database.hpp"
#include "game/core/fx/sfx_manager.hpp"
#include "game/core/fx/walk_vfx.hpp"
#include "game/core/pools/particles_manager.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace game;

namespace {

// An effect template that neither replays on activation nor hands itself back, and brings a
// sound of its own: what the manager must change on every clone.
constexpr const char* kTestFx = R"({
  "name": "TestFx",
  "components": [
    { "type": "ParticleEffect", "duration": 0.2, "startLifetime": 0.2, "burstCount": 4,
      "playOnAwake": false, "stopAction": "None" },
    { "type": "AudioSource", "clip": "drop", "playOnAwake": true }
  ]
})";

// The effects live in a scratch assets folder so the game's own prefabs stay the designer's.
class ParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::RegisterAllTypes();
    // The root is shared by the whole process, so it is saved here for TearDown to put back.
    savedRoot = AssetDatabase::Root();
    std::filesystem::create_directories(assets.File("prefabs"));
    // The folder has to exist first, since a file stream does not create one. The temporary stream
    // closes at the end of this statement, so the template is fully written before anything loads
    // it.
    std::ofstream(assets.File("prefabs/TestFx.json")) << kTestFx;
    AssetDatabase::SetRoot(assets.path());
  }
  // Runs even when an assertion cuts the test short; otherwise later tests would look for their
  // prefabs in this scratch folder.
  void TearDown() override { AssetDatabase::SetRoot(savedRoot); }

  // One number drives both haptic fields: 0 leaves haptics off, and a positive value switches them
  // on with that strength.
  static ParticlesManagerParticle Entry(const char* tag, int poolSize, int haptic = 0) {
    ParticlesManagerParticle p;
    p.tag = tag;
    p.options.templatePrefab = "TestFx";
    p.options.poolSize = poolSize;
    p.options.useHaptic = haptic > 0;
    p.options.hapticPower = haptic;
    return p;
  }
  // The entries and the override flag must be in place before the step, because the queues are
  // built from them during that frame and are ready on return.
  ParticlesManager& MakeManager(std::vector<ParticlesManagerParticle> entries) {
    ParticlesManager& m = tw->CreateObject("Particles").AddComponent<ParticlesManager>();
    m.overrideParticles = true;
    m.particles = std::move(entries);
    tw.Step();
    return m;
  }
  // Lists the clones from front to back, so element 0 is the next one to be spawned. An unknown
  // tag throws and fails the test.
  std::vector<GameObject*> Queue(ParticlesManager& m, const std::string& tag) {
    std::vector<GameObject*> out;
    for (auto& r : m.particleDictionary.at(tag)) out.push_back(r.Get());
    return out;
  }
  const std::vector<Vibration>& vibrations() { return tw->Service<Haptics>().recordedVibrations(); }
  AudioSystem& audio() { return tw->Service<AudioSystem>(); }

  // Members are destroyed in reverse order, so the world goes before the scratch folder it loaded
  // from.
  testing_support::TempFolder assets;
  std::string savedRoot;
  testing_support::TestWorld tw;
};

TEST_F(ParticlesTest, ClonesPlayWhenActivatedAndDeactivateWhenTheyStop) {
  ParticlesManager& m = MakeManager({Entry("puff", 2)});
  auto q = Queue(m, "puff");
  ASSERT_EQ(q.size(), 2u);
  for (GameObject* o : q) {
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(o->transform().parent(), &m.transform());
    ParticleEffect* fx = o->GetComponent<ParticleEffect>();
    ASSERT_NE(fx, nullptr);
    // The template says false and None for these two settings, so the values seen here were set on
    // the clone by the manager.
    EXPECT_TRUE(fx->playOnAwake);
    EXPECT_EQ(fx->stopAction, ParticleStopAction::Deactivate);
  }
  GameObject* fx = m.SpawnParticle("puff", {1, 2, 3});
  ASSERT_EQ(fx, q[0]);
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_EQ(fx->transform().position(), Vec3(1, 2, 3));
  EXPECT_TRUE(fx->GetComponent<ParticleEffect>()->isPlaying());
  // The spawned clone has gone from the front to the back.
  EXPECT_EQ(Queue(m, "puff"), (std::vector<GameObject*>{q[1], q[0]}));
  // Emission and particle life take 0.2 s each, so everything is over after about 0.4 s.
  tw.Advance(0.6);  // emission plus the particles' lives
  EXPECT_FALSE(fx->activeSelf());
}

TEST_F(ParticlesTest, MoreSpawnsThanThePoolMoveTheOldestRunningEffect) {
  ParticlesManager& m = MakeManager({Entry("puff", 2)});
  // Counted once the pool is built, so any later clone would show up as growth.
  const uint64_t clones = tw->instantiateCount();
  GameObject* first = m.SpawnParticle("puff", {0, 0, 0});
  GameObject* second = m.SpawnParticle("puff", {1, 0, 0});
  // The queue goes from [1, 2] to [2, 1] and back to [1, 2], so the third spawn meets the first
  // clone again while it is still running. It is moved and keeps playing at the new place.
  GameObject* third = m.SpawnParticle("puff", {2, 0, 0});
  EXPECT_NE(first, second);
  EXPECT_EQ(third, first);
  EXPECT_EQ(first->transform().position(), Vec3(2, 0, 0));
  EXPECT_TRUE(first->GetComponent<ParticleEffect>()->isPlaying());
  EXPECT_EQ(tw->instantiateCount(), clones);
}

TEST_F(ParticlesTest, ADestroyedEffectIsDroppedNotPlayedNorPulsed) {
  ParticlesManager& m = MakeManager({Entry("buzz", 2, 40)});
  const auto q = Queue(m, "buzz");
  tw->Destroy(*q[0]);
  tw.Step();
  // The dead entry at the front is dropped during the spawn, which then goes on to the next clone
  // in the same call.
  EXPECT_EQ(m.SpawnParticle("buzz", Vec3(0)), q[1]);
  EXPECT_EQ(Queue(m, "buzz"), (std::vector<GameObject*>{q[1]}));
  tw->Destroy(*q[1]);
  tw.Step();
  EXPECT_EQ(m.SpawnParticle("buzz", Vec3(0)), nullptr);
  // Of the two spawns only the first found a clone; the one that returned null must not vibrate.
  EXPECT_EQ(vibrations().size(), 1u);  // the one effect that played
}

// The pulse belongs to the spawn and not to the clone's activation, so three spawns of one busy
// clone give three pulses.
TEST_F(ParticlesTest, HapticTagsPulseOnEverySpawnOthersNever) {
  ParticlesManager& m = MakeManager({Entry("buzz", 1, 40), Entry("quiet", 1)});
  for (int i = 0; i < 3; ++i) m.SpawnParticle("buzz", Vec3(0));  // the one clone is still running
  for (int i = 0; i < 3; ++i) m.SpawnParticle("quiet", Vec3(0));
  ASSERT_EQ(vibrations().size(), 3u);
  for (const Vibration& v : vibrations()) EXPECT_EQ(v.ms, 40);
  // A tag without haptics has no entry at all, rather than an entry of 0.
  EXPECT_EQ(m.hapticValuesDict.count("quiet"), 0u);
}

// The second entry asks for three clones and a pulse of 50. Neither may leak into the first, so
// the queue keeps one clone and its spawn stays silent.
TEST_F(ParticlesTest, ARepeatedTagIsIgnoredHapticsIncluded) {
  ParticlesManager& m = MakeManager({Entry("puff", 1), Entry("puff", 3, 50)});
  EXPECT_EQ(m.particleDictionary.at("puff").size(), 1u);
  m.SpawnParticle("puff", Vec3(0));
  EXPECT_TRUE(vibrations().empty());
}

TEST_F(ParticlesTest, UndefinedTagsGiveNullWithOrWithoutParent) {
  ParticlesManager& m = MakeManager({Entry("puff", 1)});
  GameObject& parent = tw->CreateObject("Parent");
  EXPECT_EQ(m.SpawnParticle("walk", Vec3(0)), nullptr);
  EXPECT_EQ(m.SpawnParticle("walk", Vec3(0), parent.transform()), nullptr);
  // The unknown tag is turned down before the parent is touched.
  EXPECT_EQ(parent.transform().childCount(), 0);
  EXPECT_TRUE(vibrations().empty());
}

TEST_F(ParticlesTest, ParentVariantKeepsTheWorldPositionAndTheParentAfterTheEnd) {
  ParticlesManager& m = MakeManager({Entry("puff", 1)});
  GameObject& item = tw->CreateObject("Item");
  // The parent is moved, turned and scaled so that a mix-up of local and world space shows. Taken
  // as a local position, (1, 2, 3) would be doubled to (2, 4, 6), turned to (6, 4, -2) and shifted
  // to (11, 4, -2).
  item.transform().SetPosition({5, 0, 0});
  item.transform().SetEulerAngles({0, 90, 0});
  item.transform().SetLocalScale(Vec3(2));
  GameObject* fx = m.SpawnParticle("puff", {1, 2, 3}, item.transform());
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->transform().parent(), &item.transform());
  EXPECT_NEAR(glm::length(fx->transform().position() - Vec3(1, 2, 3)), 0, 1e-4);
  tw.Advance(0.6);
  EXPECT_FALSE(fx->activeSelf());
  // Ending the effect does not bring it back under the manager; it stays with the item and would
  // be destroyed along with it.
  EXPECT_EQ(fx->transform().parent(), &item.transform());
  // A later spawn without a parent moves it wherever it is parented.
  EXPECT_EQ(m.SpawnParticle("puff", {-1, 0, 4}), fx);
  // The spawn without a parent sets the world position but leaves the parent as it was.
  EXPECT_EQ(fx->transform().parent(), &item.transform());
  EXPECT_NEAR(glm::length(fx->transform().position() - Vec3(-1, 0, 4)), 0, 1e-4);
}

TEST_F(ParticlesTest, OverrideAudioReplacesTheClonesSoundAndPlaysItOnActivation) {
  ParticlesManagerParticle loud = Entry("ding", 2);
  loud.options.overrideAudio = true;
  loud.options.audioClip = "coin";
  loud.options.volume = 0.4f;
  loud.options.pitch = 1.3f;
  ParticlesManager& m = MakeManager({loud, Entry("plain", 1)});
  tw.Step();  // the replaced sources are gone at the end of a frame
  auto q = Queue(m, "ding");
  for (GameObject* o : q) {
    std::vector<AudioSource*> sources;
    o->GetComponents(sources);
    // Exactly one source must remain. With the template's own source left beside it, each
    // activation would play two sounds.
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]->clip, "coin");
    EXPECT_FLOAT_EQ(sources[0]->volume, 0.4f);
    EXPECT_FLOAT_EQ(sources[0]->pitch, 1.3f);
  }
  // There is one slot per entry, not per clone: three clones exist but only two slots. The second
  // is empty because its entry has no override.
  ASSERT_EQ(m.audioSources.size(), 2u);
  EXPECT_EQ(m.audioSources[0].Get(), q.back()->GetComponent<AudioSource>());  // the latest clone's
  EXPECT_FALSE(m.audioSources[1]);
  // Forgets what was played so far, so the counts below cover these spawns only.
  audio().ClearRecorded();
  m.SpawnParticle("ding", Vec3(0));
  m.SpawnParticle("ding", Vec3(0));
  // Two spawns use two different clones, and each plays its sound as it becomes active.
  EXPECT_EQ(audio().PlayCount("coin"), 2);
  EXPECT_EQ(audio().PlayCount("drop"), 0);
  const SoundPlay& play = audio().recordedPlays().back();
  EXPECT_FLOAT_EQ(play.volume, 0.4f);
  EXPECT_FLOAT_EQ(play.pitch, 1.3f);
  m.SpawnParticle("plain", Vec3(0));  // without the override the template's own sound stays
  EXPECT_EQ(audio().PlayCount("drop"), 1);
}

TEST_F(ParticlesTest, TestSpawnAndFootstepsReachTheManagerByOperationName) {
  ParticlesManager& m = MakeManager({Entry("walk", 2), Entry("puff", 1)});
  EXPECT_TRUE(Registry::Invoke(m, "TestSpawn", std::string("puff")));
  // The operation takes only a tag and places the effect at a fixed point, (0, 1, 0).
  EXPECT_EQ(Queue(m, "puff")[0]->transform().position(), Vec3(0, 1, 0));

  GameObject& player = tw->CreateObject("PlayerModel");
  // The component is given its feet but no manager, so it has to find the manager by itself.
  WalkVfx& vfx = player.AddComponent<WalkVfx>();
  GameObject& left = tw->CreateObject("LeftFoot", &player.transform());
  GameObject& right = tw->CreateObject("RightFoot", &player.transform());
  // The feet differ in x and z, so swapping left and right would fail the position checks.
  left.transform().SetPosition({-0.2f, 0, 1});
  right.transform().SetPosition({0.2f, 0, 1.5f});
  vfx.leftFoot = &left;
  vfx.rightFoot = &right;
  // The walk animation's events call these by name on the animated object.
  EXPECT_EQ(Registry::InvokeOnObject(player, "SpawnParticleLeft", {}), 1);
  EXPECT_EQ(Registry::InvokeOnObject(player, "SpawnParticleRight", {}), 1);
  // With two clones, left takes the first and right the second, after which the queue is back in
  // its starting order. The index therefore tells which foot spawned which effect.
  auto walk = Queue(m, "walk");  // both spawned: rotated back in spawn order
  EXPECT_EQ(walk[0]->transform().position(), left.transform().position());
  EXPECT_EQ(walk[1]->transform().position(), right.transform().position());
  // The effects stay under the manager, so a puff remains on the ground and does not travel with
  // the foot.
  EXPECT_EQ(walk[0]->transform().parent(), &m.transform());
  EXPECT_TRUE(walk[0]->activeSelf() && walk[1]->activeSelf());
}

TEST(SFXManager, LatestCreatedIsTheInstanceAndEachOpPlaysItsSource) {
  testing_support::TestWorld tw;
  SFXManager& older = tw->CreateObject("OldSfx").AddComponent<SFXManager>();
  GameObject& go = tw->CreateObject("Sfx");
  SFXManager& sfx = go.AddComponent<SFXManager>();
  EXPECT_EQ(SFXManager::instance(), &sfx);
  // The older manager still exists, so creating a second one takes over the instance without the
  // first being destroyed.
  EXPECT_NE(SFXManager::instance(), &older);
  struct Case {
    const char* op;
    // A pointer to member lets each row name the field its operation should play.
    Ref<AudioSource> SFXManager::*source;
    const char* clip;
  };
  const std::vector<Case> cases = {{"PlayChayrisXma", &SFXManager::chayrisXma, "chair"},
                                   {"PlayPickUp_1", &SFXManager::pickUp_1, "pop"},
                                   {"PlayPickUp_2", &SFXManager::pickUp_2, "drop"},
                                   {"PlayPickUp_3", &SFXManager::pickUp_3, "cash"}};
  // Every source is wired before any operation runs, and each has its own clip, so an operation
  // that played the wrong field would be caught by the clip name.
  for (const Case& c : cases) {
    AudioSource& s = tw->CreateObject(c.clip, &go.transform()).AddComponent<AudioSource>();
    s.clip = c.clip;
    // Without this a source could play by itself and be counted as the work of an operation.
    s.playOnAwake = false;
    sfx.*(c.source) = &s;
  }
  AudioSystem& audio = tw->Service<AudioSystem>();
  for (const Case& c : cases) {
    // Cleared for each operation, so the single recorded play must come from the call that
    // follows.
    audio.ClearRecorded();
    ASSERT_TRUE(Registry::Invoke(sfx, c.op, {}));
    ASSERT_EQ(audio.recordedPlays().size(), 1u) << c.op;
    EXPECT_EQ(audio.recordedPlays()[0].clip, c.clip);
  }
}

}  // namespace

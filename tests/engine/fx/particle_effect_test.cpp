/*
 * Steps worlds at 80 frames per second, 0.0125 s a step, and checks the life of a particle effect:
 * when it starts, how long it counts as playing, what its stop action does and when, and where its
 * particles are. Placing an active object starts its effect if playOnAwake is set, and later steps
 * emit, move and expire the particles. Many checks sit one step either side of a boundary, so the
 * step counts depend on that frame rate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/fx/particle_simulation.hpp"

using namespace engine;

namespace {

// Builds an effect with its fields set before the object first activates, as a loaded scene does.
class Effects : public ::testing::Test {
 protected:
  // Adds the effect to an unplaced object, so `setup` runs before anything can play; Place then
  // activates it and, with playOnAwake, makes the first play. With `active` false the object is
  // switched off first, so placing it starts nothing.
  ParticleEffect& Make(const std::string& name, const std::function<void(ParticleEffect&)>& setup,
                       bool active = true) {
    GameObject& go = world.CreateUnplaced(name);
    ParticleEffect& e = go.AddComponent<ParticleEffect>();
    setup(e);
    if (!active) go.SetActive(false);
    world.Place(go);
    return e;
  }
  // A one-shot burst whose particles die before the emission ends, so it stops at `duration`.
  static void ShortBurst(ParticleEffect& e) {
    e.duration = 0.5f;
    e.burstCount = 5;
    e.startLifetime = 0.25f;
  }
  ParticleSimulation& sim() { return world.Service<ParticleSimulation>(); }
  std::vector<LiveParticle> Particles() {
    std::vector<LiveParticle> out;
    sim().CollectParticles(out);
    return out;
  }

  World world;  // 80 frames per second
};

}  // namespace

TEST_F(Effects, StopActionRunsWhenTheEffectEndsAfterItsDuration) {
  struct Case {
    ParticleStopAction action;
    bool activeAfter;
    bool existsAfter;
  };
  const std::vector<Case> cases = {{ParticleStopAction::None, true, true},
                                   {ParticleStopAction::Deactivate, false, true},
                                   {ParticleStopAction::Destroy, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    World w;
    GameObject& go = w.CreateUnplaced("Puff");
    ParticleEffect& e = go.AddComponent<ParticleEffect>();
    ShortBurst(e);
    e.stopAction = c.action;
    w.Place(go);
    // 39 steps make 0.4875 s, one step short of the 0.5 s duration; the 40th reaches it.
    w.Step(39);
    ASSERT_TRUE(go.activeSelf());
    EXPECT_TRUE(e.isPlaying());
    w.Step();  // 0.5 s after it started
    // Looked up by name first, because after Destroy both `go` and `e` refer to freed objects.
    // They are touched only where the object should still exist, so activeAfter is not read in the
    // Destroy case.
    EXPECT_EQ(w.Find("Puff") != nullptr, c.existsAfter);
    if (c.existsAfter) {
      EXPECT_EQ(go.activeSelf(), c.activeAfter);
      EXPECT_FALSE(e.isPlaying());
    }
  }
}

TEST_F(Effects, StopActionWaitsForTheLastParticle) {
  GameObject& go = Make("Sparkle", [](ParticleEffect& e) {
                     e.duration = 0.25f;
                     e.startLifetime = 0.5f;
                     e.stopAction = ParticleStopAction::Deactivate;
                   }).gameObject();
  // Emission ends at 0.25 s, but a particle born at the start lives until 0.5 s. The object must
  // therefore still be active at 0.45 s and be put away by 0.55 s.
  world.Advance(0.45);
  EXPECT_TRUE(go.activeSelf());
  world.Advance(0.1);
  EXPECT_FALSE(go.activeSelf());
}

TEST_F(Effects, PlayOnAwakePlaysOnEveryActivation) {
  for (bool playOnAwake : {true, false}) {
    SCOPED_TRACE(playOnAwake);
    World w;
    GameObject& go = w.CreateUnplaced("Dust");
    ParticleEffect& e = go.AddComponent<ParticleEffect>();
    ShortBurst(e);
    e.playOnAwake = playOnAwake;
    e.stopAction = ParticleStopAction::Deactivate;
    go.SetActive(false);
    w.Place(go);
    // Stepped while inactive, to show that the play comes from the activation below and not from
    // being placed.
    w.Step();
    EXPECT_FALSE(e.isPlaying());
    go.SetActive(true);
    EXPECT_EQ(e.isPlaying(), playOnAwake);
    const ParticleSimulation& s = w.Service<ParticleSimulation>();
    EXPECT_EQ(s.PlayCount("Dust"), playOnAwake ? 1 : 0);
    w.Step();
    EXPECT_EQ(e.particleCount(), playOnAwake ? 5 : 0);
    // Without a play there is no end, so the effect would never deactivate itself as the rest
    // expects.
    if (!playOnAwake) continue;
    // A pooled effect: it put itself away when done, and the next activation plays it again.
    w.Advance(0.5);
    ASSERT_FALSE(go.activeSelf());
    go.SetActive(true);
    EXPECT_TRUE(e.isPlaying());
    ASSERT_EQ(s.recordedPlays().size(), 2u);
    EXPECT_EQ(s.recordedPlays()[1].object, "Dust");
    EXPECT_EQ(s.recordedPlays()[1].frame, w.time.frameCount);
  }
}

// The play log of a session that never ends: bounded, in order, the newest last, while the count
// by name goes on counting every play.
TEST_F(Effects, ThePlayLogKeepsTheLatestPlaysAndTheCountKeepsThemAll) {
  ParticleEffect& e = Make("Spark", ShortBurst);
  const size_t plays = ParticleSimulation::kPlayLog + 5;
  // Counts from 1 because placing the effect already made the first play.
  for (size_t i = 1; i < plays; ++i) {
    world.Step();
    e.Play();
  }
  ASSERT_EQ(sim().recordedPlays().size(), ParticleSimulation::kPlayLog);
  EXPECT_EQ(sim().recordedPlays().back().frame, world.time.frameCount);
  // There is one play per frame, starting at frame 0, so the last is at kPlayLog + 4 and the
  // oldest one kept is at frame 5: exactly the first five were dropped.
  EXPECT_EQ(sim().recordedPlays().front().frame, world.time.frameCount - (ParticleSimulation::kPlayLog - 1));
  EXPECT_EQ(sim().recordedPlays().front().object, "Spark");
  EXPECT_EQ(sim().PlayCount("Spark"), static_cast<int>(plays));
  sim().ClearRecorded();
  EXPECT_TRUE(sim().recordedPlays().empty());
  EXPECT_EQ(sim().PlayCount("Spark"), 0);
}

TEST_F(Effects, ActivatingAnAlreadyActiveEffectDoesNotRestartIt) {
  ParticleEffect& e = Make("Dust", ShortBurst);
  world.Step(10);
  e.gameObject().SetActive(true);
  EXPECT_EQ(sim().PlayCount("Dust"), 1);
}

TEST_F(Effects, PlayAgainRestartsTheClockAndTheBurst) {
  ParticleEffect& e = Make("Blast", [](ParticleEffect& p) {
    ShortBurst(p);
    p.stopAction = ParticleStopAction::Deactivate;
  });
  world.Step(24);  // 0.3 s: the first burst has died out
  EXPECT_EQ(e.particleCount(), 0);
  // Without a restart the clock would run out at step 40, 16 steps from here; the object is still
  // expected to be active 39 steps from here.
  e.Play();
  world.Step();
  EXPECT_EQ(e.particleCount(), 5);
  world.Step(38);  // 0.6 s in all, but only 0.4875 s since the restart
  EXPECT_TRUE(e.gameObject().activeSelf());
  world.Step();
  EXPECT_FALSE(e.gameObject().activeSelf());
  ASSERT_EQ(sim().recordedPlays().size(), 2u);
  EXPECT_EQ(sim().recordedPlays()[0].frame, 0u);
  EXPECT_EQ(sim().recordedPlays()[1].frame, 24u);
}

TEST_F(Effects, LoopingPlaysUntilStoppedThenFinishesItsParticles) {
  ParticleEffect& e = Make("Wash", [](ParticleEffect& p) {
    p.looping = true;
    p.duration = 0.2f;
    p.burstCount = 3;
    p.startLifetime = 0.3f;
    p.stopAction = ParticleStopAction::Deactivate;
  });
  // Ten loops of 0.2 s, all within the one play.
  world.Advance(2.0);
  EXPECT_TRUE(e.isPlaying());
  EXPECT_TRUE(e.gameObject().activeSelf());
  EXPECT_EQ(sim().PlayCount("Wash"), 1);  // loops are not new plays
  // Each loop bursts again; with lifetime 0.3 s two loops' bursts overlap at most.
  EXPECT_GE(e.particleCount(), 3);
  EXPECT_LE(e.particleCount(), 6);

  e.Stop();
  EXPECT_FALSE(e.isPlaying());
  EXPECT_FALSE(e.isEmitting());
  world.Step();
  EXPECT_TRUE(e.gameObject().activeSelf());  // particles still out
  EXPECT_GT(e.particleCount(), 0);
  // No particle outlives its 0.3 s and none is emitted after Stop, so by now the last has died and
  // the delayed stop action has run.
  world.Advance(0.3);
  EXPECT_FALSE(e.gameObject().activeSelf());
}

TEST_F(Effects, StoppingAnIdleEffectRunsNoStopAction) {
  ParticleEffect& e = Make("Idle", [](ParticleEffect& p) {
    ShortBurst(p);
    // The stop action belongs to the end of a play, and here none has begun.
    p.playOnAwake = false;
    p.stopAction = ParticleStopAction::Deactivate;
  });
  e.Stop();
  world.Step(5);
  EXPECT_TRUE(e.gameObject().activeSelf());
}

TEST_F(Effects, DeactivatingClearsTheEffectWithoutItsStopAction) {
  ParticleEffect& e = Make("Impact", [](ParticleEffect& p) {
    ShortBurst(p);
    p.stopAction = ParticleStopAction::Destroy;
  });
  world.Step(3);
  ASSERT_GT(e.particleCount(), 0);
  e.gameObject().SetActive(false);
  EXPECT_EQ(e.particleCount(), 0);
  EXPECT_FALSE(e.isPlaying());
  // One second, twice the duration: a stop action still pending would have destroyed the object by
  // now.
  world.Step(80);
  EXPECT_NE(world.Find("Impact"), nullptr);
  EXPECT_TRUE(Particles().empty());
}

TEST_F(Effects, PlayOnAnInactiveObjectDoesNothing) {
  ParticleEffect& e = Make("Hidden", ShortBurst, /*active=*/false);
  e.Play();
  EXPECT_FALSE(e.isPlaying());
  EXPECT_EQ(sim().PlayCount("Hidden"), 0);
}

TEST_F(Effects, ParticlesRiseAndFallUnderGravity) {
  ParticleEffect& e = Make("Fountain", [](ParticleEffect& p) {
    p.burstCount = 1;
    p.coneAngle = 0;
    p.startSpeed = 2;
    p.gravity = 1;
    p.startLifetime = 5;
    p.duration = 5;
    p.worldSpace = true;
  });
  // Moved after the play began but before the first step. The particle still starts from here, so
  // the burst takes its origin when it is emitted in a step, not when the effect is placed.
  e.transform().SetPosition({1, 0, 2});
  world.Step(2);
  const float early = Particles().at(0).position.y;
  EXPECT_GT(early, 0.0f);
  world.Step(80);  // 81 steps of flight
  const LiveParticle p = Particles().at(0);
  const float t = 81.0f / 80.0f;
  // The closed formula gives about -3.0, well below the start. The tolerance leaves room for the
  // error of moving in discrete steps.
  EXPECT_NEAR(p.position.y, 2.0f * t - 0.5f * 9.81f * t * t, 0.1f);
  EXPECT_FLOAT_EQ(p.position.x, 1.0f);
  EXPECT_FLOAT_EQ(p.position.z, 2.0f);
}

TEST_F(Effects, LocalSpaceParticlesTravelWithTheirObject) {
  for (bool worldSpace : {false, true}) {
    SCOPED_TRACE(worldSpace);
    World w;
    GameObject& go = w.CreateUnplaced("Receive");
    ParticleEffect& e = go.AddComponent<ParticleEffect>();
    e.burstCount = 1;
    // With no speed of its own, the particle's x can change only by following the object: 5 in
    // local space, 0 in world space.
    e.startSpeed = 0;
    e.worldSpace = worldSpace;
    w.Place(go);
    w.Step();
    go.transform().SetPosition({5, 0, 0});
    std::vector<LiveParticle> out;
    e.CollectParticles(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].position.x, worldSpace ? 0.0f : 5.0f);
  }
}

TEST_F(Effects, EmissionHonoursRateCapAndFade) {
  ParticleEffect& stream = Make("Stream", [](ParticleEffect& p) {
    p.burstCount = 0;
    p.rateOverTime = 40;
    p.duration = 1;
    // Outlives the test, so the particle count equals the number emitted so far.
    p.startLifetime = 10;
  });
  ParticleEffect& capped = Make("Capped", [](ParticleEffect& p) {
    p.burstCount = 50;
    p.maxParticles = 10;
  });
  ParticleEffect& fading = Make("Fading", [](ParticleEffect& p) {
    p.burstCount = 1;
    p.startLifetime = 1;
    p.startColor = {1, 0.5f, 0.25f, 0.8f};
    p.startSize = 0.3f;
  });
  // The first step emits and the other 40 age the particle to half its lifetime, so alpha is 0.8 *
  // 0.5 = 0.4. Only alpha fades; the other colour channels and the size stay as set.
  world.Step(41);  // the fading particle is 0.5 s old
  std::vector<LiveParticle> out;
  fading.CollectParticles(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].color.a, 0.4f, 1e-3f);
  EXPECT_FLOAT_EQ(out[0].color.g, 0.5f);
  EXPECT_FLOAT_EQ(out[0].size, 0.3f);
  EXPECT_EQ(capped.particleCount(), 10);
  world.Step(39);
  EXPECT_EQ(stream.particleCount(), 40);  // one second at 40 per second
  world.Step(10);
  EXPECT_EQ(stream.particleCount(), 40);  // emission over
  EXPECT_EQ(sim().effectCount(), 3);
}

TEST_F(Effects, SameSequenceOfPlaysGivesTheSameParticles) {
  // Each run has its own World, so both start from the same state, and the positions must match
  // exactly, not just closely.
  auto run = [] {
    World w;
    GameObject& go = w.CreateUnplaced("Confetti");
    ParticleEffect& e = go.AddComponent<ParticleEffect>();
    e.coneAngle = 90;
    w.Place(go);
    w.Step(10);
    std::vector<LiveParticle> out;
    e.CollectParticles(out);
    return out;
  };
  const auto a = run();
  const auto b = run();
  ASSERT_EQ(a.size(), 10u);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
  EXPECT_NE(a[0].position, a[1].position);  // spread by the cone
}

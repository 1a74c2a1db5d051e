/*
 * Checks that the effect types, once registered, can be driven by name: their fields and
 * operations are found in the registry, an enum field is read and written through it, and Play and
 * Stop are invoked as a designer's event would. The last test clones a configured template and
 * plays the clone. Registration goes into a global registry, so it is done once for the suite,
 * while each test gets its own World.
 */
#include <gtest/gtest.h>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/fx/audio_source.hpp"
#include "engine/fx/audio_system.hpp"
#include "engine/fx/fx_registration.hpp"
#include "engine/fx/guide_arrow_renderer.hpp"
#include "engine/fx/particle_simulation.hpp"

using namespace engine;

namespace {

class FxRegistration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterFxTypes();
    RegisterFxTypes();  // idempotent
  }
  World world;
};

}  // namespace

TEST_F(FxRegistration, EveryDesignerFieldAndOperationIsRegisteredOnce) {
  struct Case {
    const char* type;
    size_t fields;
    std::vector<std::string> operations;
  };
  // The counts are exact, so adding or removing a registered field or operation on one of these
  // types means changing its row here.
  const std::vector<Case> cases = {{"ParticleEffect", 15, {"Play", "Stop"}},
                                   {"AudioSource", 6, {"Play", "Stop"}},
                                   {"GuideArrowRenderer", 7, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TypeInfo* info = Registry::Global().Find(c.type);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->fields.size(), c.fields);
    EXPECT_EQ(info->operations.size(), c.operations.size());
    for (const std::string& op : c.operations) EXPECT_NE(info->FindOperation(op), nullptr) << op;
  }
}

TEST_F(FxRegistration, StopActionReadsAndWritesByName) {
  GameObject& go = world.CreateUnplaced("Fx");
  ParticleEffect& e = go.AddComponent<ParticleEffect>();
  LoadContext ctx;
  ctx.file = "test.json";
  WriteField(e, "stopAction", "Deactivate", ctx);
  EXPECT_EQ(e.stopAction, ParticleStopAction::Deactivate);
  EXPECT_EQ(ReadField(e, "stopAction"), "Deactivate");
  // The enum field also takes a number: 2 is Destroy. Reading gives the name, and an unknown name
  // throws LoadError.
  WriteField(e, "stopAction", 2, ctx);
  EXPECT_EQ(e.stopAction, ParticleStopAction::Destroy);
  EXPECT_THROW(WriteField(e, "stopAction", "Explode", ctx), LoadError);
  world.DiscardUnplaced(go);
}

TEST_F(FxRegistration, PlayAndStopAreDesignerCallable) {
  GameObject& go = world.CreateUnplaced("Fx");
  ParticleEffect& e = go.AddComponent<ParticleEffect>();
  // Both components are kept quiet on placement, so the single "ding" counted below comes from the
  // invoke alone.
  e.playOnAwake = false;
  AudioSource& s = go.AddComponent<AudioSource>();
  s.clip = "ding";
  s.playOnAwake = false;
  world.Place(go);
  // InvokeOnObject returns how many components took the call: here the effect and the audio
  // source, so 2. Invoke further down addresses one component and reports success as a bool.
  EXPECT_EQ(Registry::InvokeOnObject(go, "Play", {}), 2);
  EXPECT_TRUE(e.isPlaying());
  EXPECT_EQ(world.Service<AudioSystem>().PlayCount("ding"), 1);
  EXPECT_TRUE(Registry::Invoke(e, "Stop", {}));
  EXPECT_FALSE(e.isPlaying());
}

TEST_F(FxRegistration, ClonesOfAnEffectTemplateKeepItsSettingsAndPlayWhenActivated) {
  GameObject& tmpl = world.CreateUnplaced("moneyBlast");
  ParticleEffect& e = tmpl.AddComponent<ParticleEffect>();
  e.burstCount = 7;
  e.startColor = {0.2f, 0.9f, 0.3f, 1};
  e.stopAction = ParticleStopAction::Deactivate;
  AudioSource& s = tmpl.AddComponent<AudioSource>();
  s.clip = "blast";
  s.volume = 0.5f;
  s.pitch = 0.8f;
  s.playOnAwake = true;  // sources are silent by default; an effect's sound goes off with it
  GuideArrowRenderer& a = tmpl.AddComponent<GuideArrowRenderer>();
  a.target = {1, 2, 3};
  // Switched off before it is placed, so the template itself never plays and the single plays
  // checked below are the clone's. The clone's effect is counted under the template's name.
  tmpl.SetActive(false);
  world.Place(tmpl);

  GameObject& clone = world.Instantiate(tmpl);
  clone.SetActive(true);
  auto* ce = clone.GetComponent<ParticleEffect>();
  auto* cs = clone.GetComponent<AudioSource>();
  auto* ca = clone.GetComponent<GuideArrowRenderer>();
  ASSERT_TRUE(ce && cs && ca);
  EXPECT_EQ(ce->burstCount, 7);
  EXPECT_EQ(ce->startColor, e.startColor);
  EXPECT_EQ(ce->stopAction, ParticleStopAction::Deactivate);
  EXPECT_EQ(ca->target, Vec3(1, 2, 3));
  EXPECT_TRUE(ce->isPlaying());
  EXPECT_EQ(world.Service<ParticleSimulation>().PlayCount("moneyBlast"), 1);
  const auto& plays = world.Service<AudioSystem>().recordedPlays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].clip, "blast");
  EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
  EXPECT_FLOAT_EQ(plays[0].pitch, 0.8f);
}

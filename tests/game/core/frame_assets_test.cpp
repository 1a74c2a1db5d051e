// The shipped pool and effect data against what the game asks of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/scene/asset_database.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/pools/object_pooler.hpp"
#include "game/core/pools/particles_manager.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace game;

namespace {

const std::vector<std::string> kEffectTags = {"walk",        "spawn",   "moneyReceive", "resourceReceive",
                                              "levelUp",     "upgrade", "aiPickup",     "moneyBlast",
                                              "moneyCollect"};

class FrameAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read the files afresh, not whatever an earlier test left in the cache.
    AssetDatabase::Unload("Scriptable Objects/ObjectPooler");
    AssetDatabase::Unload("Scriptable Objects/Particles");
  }
  testing_support::TestWorld tw;
};

TEST_F(FrameAssetsTest, DataAssetsLoadAndDefineEveryTagTheGameUses) {
  std::string error;
  ASSERT_NE(AssetDatabase::Load("Scriptable Objects/ObjectPooler", &error), nullptr) << error;
  ASSERT_NE(AssetDatabase::Load("Scriptable Objects/Particles", &error), nullptr) << error;
  ObjectPoolerData* pools = DataManager::GetObjectPoolerData();
  ParticleManagerData* effects = DataManager::GetParticlesData();
  ASSERT_NE(pools, nullptr);
  ASSERT_NE(effects, nullptr);
  ASSERT_FALSE(pools->objectPools.empty());
  EXPECT_EQ(pools->objectPools[0].tag, "money");
  EXPECT_EQ(pools->objectPools[0].templatePrefab, "MoneyBill");
  EXPECT_GE(pools->objectPools[0].size, 30);
  for (const std::string& tag : kEffectTags) {
    int defined = 0;
    for (const auto& p : effects->particles) defined += p.tag == tag;
    EXPECT_EQ(defined, 1) << tag;
  }
}

TEST_F(FrameAssetsTest, ManagersBuildEveryPoolFromTheShippedData) {
  GameObject& go = tw->CreateObject("Frame");
  ObjectPooler& pooler = go.AddComponent<ObjectPooler>();
  ParticlesManager& particles = go.AddComponent<ParticlesManager>();
  tw.Step();
  ASSERT_EQ(pooler.poolDictionary.count("money"), 1u);
  EXPECT_EQ(pooler.poolDictionary.at("money").size(), static_cast<size_t>(pooler.pools[0].size));
  for (const std::string& tag : kEffectTags) {
    ASSERT_EQ(particles.particleDictionary.count(tag), 1u) << tag;
    const auto& queue = particles.particleDictionary.at(tag);
    ASSERT_FALSE(queue.empty()) << tag;
    ParticleEffect* fx = queue.front()->GetComponent<ParticleEffect>();
    ASSERT_NE(fx, nullptr) << tag;
    // Short enough to be pooled by the handful: emission plus a particle's life within ~1.5 s.
    EXPECT_LE(fx->duration + fx->startLifetime, 1.5f) << tag;
    EXPECT_FALSE(fx->looping) << tag;
  }
  // A player expects a buzz when money lands in the balance and when a level is bought.
  EXPECT_GT(particles.hapticValuesDict.count("moneyCollect"), 0u);
  EXPECT_GT(particles.hapticValuesDict.count("levelUp"), 0u);
  EXPECT_EQ(particles.hapticValuesDict.count("walk"), 0u);  // every footstep would be too much
}

TEST_F(FrameAssetsTest, SteadyPlayAfterWarmUpClonesNothing) {
  GameObject& go = tw->CreateObject("Frame");
  ObjectPooler& pooler = go.AddComponent<ObjectPooler>();
  ParticlesManager& particles = go.AddComponent<ParticlesManager>();
  tw.Step();
  const uint64_t warm = tw->instantiateCount();
  std::vector<GameObject*> bills;
  for (int frame = 0; frame < 400; ++frame) {
    // Ten bills in flight at a time, each landing (deactivated) ten frames after it left.
    bills.push_back(pooler.SpawnFromPool("money", {0, 1, 0}, Quat(1, 0, 0, 0)));
    if (bills.size() > 10) {
      bills.front()->SetActive(false);
      bills.erase(bills.begin());
    }
    if (frame % 28 == 0)  // footsteps, about one every 0.35 s
      particles.SpawnParticle("walk", {0, 0, 0});
    if (frame % 40 == 0)
      for (const std::string& tag : kEffectTags) particles.SpawnParticle(tag, {1, 0, 1});
    tw.Step();
  }
  EXPECT_EQ(tw->instantiateCount(), warm);
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/pools/object_pooler.hpp"
#include "game/core/pools/pool_records.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace game;

namespace {

class PoolerTest : public ::testing::Test {
 protected:
  // A pooler with its own pools, started (its start hook builds the pools).
  ObjectPooler& MakePooler(std::vector<ObjectPoolerPool> pools) {
    GameObject& go = tw->CreateObject("Pooler");
    go.transform().SetPosition({0, -5, 0});
    ObjectPooler& p = go.AddComponent<ObjectPooler>();
    p.overridePools = true;
    p.pools = std::move(pools);
    tw.Step();
    return p;
  }
  std::vector<GameObject*> Queue(ObjectPooler& p, const std::string& tag) {
    std::vector<GameObject*> out;
    for (auto& r : p.poolDictionary.at(tag)) out.push_back(r.Get());
    return out;
  }
  GameObject* Spawn(ObjectPooler& p, Vec3 at = Vec3(0), Quat rot = Quat(1, 0, 0, 0)) {
    return p.SpawnFromPool("money", at, rot);
  }
  testing_support::TestWorld tw;
};

TEST_F(PoolerTest, StartMakesInactiveClonesOfThePrefabUnderThePooler) {
  ObjectPooler& p = MakePooler({{"money", "MoneyBill", 3}});
  auto q = Queue(p, "money");
  ASSERT_EQ(q.size(), 3u);
  for (GameObject* o : q) {
    EXPECT_EQ(o->name, "MoneyBill");
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(o->transform().parent(), &p.transform());
    EXPECT_EQ(o->transform().childCount(), 2);  // the bill and its stripe came along
  }
}

TEST_F(PoolerTest, BusyHeadGrowsThePoolWithACloneNamedLikeItsSource) {
  ObjectPooler& p = MakePooler({{"money", "MoneyBill", 2}});
  GameObject* a = Spawn(p);
  GameObject* b = Spawn(p);
  a->name = "BillA";  // to tell which one was copied
  const uint64_t clonesBefore = tw->instantiateCount();
  const Quat turn = EulerToQuat({0, 90, 0});
  GameObject* c = Spawn(p, {1, 2, 3}, turn);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(tw->instantiateCount(), clonesBefore + 1);
  EXPECT_EQ(c->name, "BillA");
  EXPECT_TRUE(c->activeSelf());
  EXPECT_EQ(c->transform().parent(), &p.transform());
  EXPECT_NEAR(glm::length(c->transform().position() - Vec3(1, 2, 3)), 0, 1e-5);
  EXPECT_NEAR(Angle(c->transform().rotation(), turn), 0, 1e-3);
  EXPECT_EQ(Queue(p, "money"), (std::vector<GameObject*>{b, a, c}));
}

// Bills wait on stacks for minutes while others come back: a busy head must not make the pool
// grow while an idle bill sits further on, or a salon that never closes grows it without end.
TEST_F(PoolerTest, ABusyHeadIsPassedOverForAnIdleOneFurtherOn) {
  ObjectPooler& p = MakePooler({{"money", "MoneyBill", 3}});
  GameObject* a = Spawn(p);
  GameObject* b = Spawn(p);
  GameObject* c = Spawn(p);
  b->SetActive(false);  // queue: A (busy), B (idle), C (busy)
  const uint64_t clonesBefore = tw->instantiateCount();
  EXPECT_EQ(Spawn(p, {1, 2, 3}), b);
  EXPECT_TRUE(b->activeSelf());
  EXPECT_NEAR(glm::length(b->transform().position() - Vec3(1, 2, 3)), 0, 1e-5);
  EXPECT_EQ(Queue(p, "money"), (std::vector<GameObject*>{a, c, b}));
  EXPECT_EQ(tw->instantiateCount(), clonesBefore);
  // Stacks that keep most bills for good and hand one back now and then: the pool stays its size.
  for (int round = 0; round < 50; ++round) {
    GameObject* given = round % 2 ? a : c;
    given->SetActive(false);
    EXPECT_EQ(Spawn(p), given);
  }
  EXPECT_EQ(tw->instantiateCount(), clonesBefore);
  EXPECT_EQ(p.poolDictionary.at("money").size(), 3u);
}

// A user that parented the object elsewhere (a bill collected onto the player) and gave it back
// by deactivating it gets it back under the pooler: the next user never finds it following the
// last one around.
TEST_F(PoolerTest, ReusedIdleObjectComesBackUnderThePoolerAndTakesThePose) {
  ObjectPooler& p = MakePooler({{"money", "MoneyBill", 2}});
  GameObject& stack = tw->CreateObject("Stack");
  stack.transform().SetPosition({10, 0, 0});
  stack.transform().SetEulerAngles({0, 45, 0});
  GameObject* a = Spawn(p);
  a->transform().SetParent(&stack.transform());
  a->SetActive(false);
  Spawn(p)->SetActive(false);
  stack.SetActive(false);  // its last user is hidden now
  const Quat rot = EulerToQuat({0, 0, 30});
  GameObject* again = Spawn(p, {4, 5, 6}, rot);
  ASSERT_EQ(again, a);
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_EQ(a->transform().parent(), &p.transform());
  EXPECT_NEAR(glm::length(a->transform().position() - Vec3(4, 5, 6)), 0, 1e-4);
  stack.transform().SetPosition({-10, 0, 0});
  EXPECT_NEAR(glm::length(a->transform().position() - Vec3(4, 5, 6)), 0, 1e-4)
      << "still moves with its last user";
  EXPECT_NEAR(Angle(a->transform().rotation(), rot), 0, 1e-2);
}

// A user may give an object back in the middle of its flight (a bill switched off as it lands
// elsewhere); the flight must not carry on steering it for its next user.
TEST_F(PoolerTest, AnObjectGivenBackMidFlightIsNotSteeredByThatFlightAgain) {
  ObjectPooler& p = MakePooler({{"money", "MoneyBill", 1}});
  GameObject* a = Spawn(p);
  Tweens::Jump(a->transform(), {20, 0, 0}, 1.0f, 1, 1.0f);
  Tweens::Rotate(a->transform(), {0, 180, 0}, 1.0f);
  tw.Advance(0.25);
  a->SetActive(false);
  ASSERT_EQ(Spawn(p, {4, 5, 6}), a);
  tw.Advance(1.0);
  EXPECT_NEAR(glm::length(a->transform().position() - Vec3(4, 5, 6)), 0, 1e-4);
  EXPECT_NEAR(Angle(a->transform().rotation(), Quat(1, 0, 0, 0)), 0, 1e-2);
}

TEST_F(PoolerTest, FirstEntryOfATagWinsAndUndefinedTagsGiveNull) {
  ObjectPooler& p =
      MakePooler({{"money", "MoneyBill", 1}, {"money", "MoneyBill", 4}, {"other", "MoneyBill", 2}});
  EXPECT_EQ(p.poolDictionary.at("money").size(), 1u);
  EXPECT_EQ(p.poolDictionary.at("other").size(), 2u);
  EXPECT_EQ(p.SpawnFromPool("coins", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
  EXPECT_EQ(p.SpawnFromPool("", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
}

TEST_F(PoolerTest, NothingIsDefinedBeforeTheStartHook) {
  GameObject& go = tw->CreateObject("Pooler");
  ObjectPooler& p = go.AddComponent<ObjectPooler>();
  p.overridePools = true;
  p.pools = {{"money", "MoneyBill", 2}};
  EXPECT_EQ(p.SpawnFromPool("money", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
  tw.Step();
  EXPECT_NE(p.SpawnFromPool("money", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
}

TEST_F(PoolerTest, AMissingPrefabGivesAnEmptyPoolNotACrash) {
  ObjectPooler& p = MakePooler({{"money", "NoSuchPrefab", 3}});
  EXPECT_TRUE(p.poolDictionary.at("money").empty());
  EXPECT_EQ(Spawn(p), nullptr);
}

// Someone destroyed a pooled object instead of deactivating it: the pool forgets it and hands
// out the next one, and an idle pool whose objects are all gone gives null.
TEST_F(PoolerTest, ADestroyedObjectIsDroppedFromThePoolNotHandedOut) {
  ObjectPooler& p = MakePooler({{"money", "MoneyBill", 2}});
  const auto q = Queue(p, "money");
  tw->Destroy(*q[0]);
  tw.Step();
  EXPECT_EQ(Spawn(p), q[1]);
  EXPECT_EQ(Queue(p, "money"), (std::vector<GameObject*>{q[1]}));
  tw->Destroy(*q[1]);
  tw.Step();
  EXPECT_EQ(Spawn(p), nullptr);
  EXPECT_TRUE(p.poolDictionary.at("money").empty());
}

TEST_F(PoolerTest, SteadySpawningWithinThePoolSizeClonesNothing) {
  ObjectPooler& p = MakePooler({{"money", "MoneyBill", 5}});
  const uint64_t warm = tw->instantiateCount();
  std::vector<GameObject*> live;
  for (int frame = 0; frame < 300; ++frame) {
    live.push_back(Spawn(p, {0, 0, static_cast<float>(frame)}));
    if (live.size() == 5) {  // hand the oldest back, as a stack that pays out would
      live.front()->SetActive(false);
      live.erase(live.begin());
    }
    tw.Step();
  }
  EXPECT_EQ(tw->instantiateCount(), warm);
  EXPECT_EQ(p.poolDictionary.at("money").size(), 5u);
}

// Every pooled object is made at start, so a pool too large to make is refused when its asset
// loads, with the file and the field named, not met by running out of memory.
struct OversizedPool {
  const char* file;  // under Resources/Scriptable Objects/
  const char* text;
  const char* field;
};

class OversizedPoolTest : public ::testing::TestWithParam<OversizedPool> {};

TEST_P(OversizedPoolTest, IsRefusedAtLoadWithTheFieldNamed) {
  const OversizedPool& c = GetParam();
  testing_support::RegisterAllTypes();
  testing_support::TempFolder root;
  std::filesystem::create_directories(root.path() + "/Resources/Scriptable Objects");
  std::ofstream(root.path() + "/Resources/Scriptable Objects/" + c.file + ".json") << c.text;
  const std::string oldRoot = AssetDatabase::Root();
  AssetDatabase::UnloadAll();  // the shipped one may be cached under the same path
  AssetDatabase::SetRoot(root.path());
  std::string error;
  Asset* loaded = AssetDatabase::Load(std::string("Scriptable Objects/") + c.file, &error);
  AssetDatabase::UnloadAll();
  AssetDatabase::SetRoot(oldRoot);
  EXPECT_EQ(loaded, nullptr);
  EXPECT_NE(error.find(std::string(c.file) + ".json"), std::string::npos) << error;
  EXPECT_NE(error.find(c.field), std::string::npos) << error;
  EXPECT_NE(error.find(std::to_string(kMaxPoolSize)), std::string::npos) << "says the limit: " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Assets, OversizedPoolTest,
    ::testing::Values(
        OversizedPool{
            "ObjectPooler",
            R"({"type": "ObjectPoolerData", "objectPools": [{"tag": "money", "template": "MoneyBill", "size": 100000000}]})",
            "size"},
        OversizedPool{
            "Particles",
            R"({"type": "ParticleManagerData", "particles": [{"tag": "walk", "options": {"template": "WalkDustFx", "poolSize": 5000}}]})",
            "poolSize"}),
    [](const auto& info) { return std::string(info.param.file); });

}  // namespace

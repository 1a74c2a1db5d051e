#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/field_codec.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/scene_manager.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

struct Seat : Component {
  int size = 0;
  float speed = 0;
  Vec3 offset{0};
  Ref<GameObject> target;
  Ref<Seat> other;
  int creates = 0;
  void OnCreate() override { ++creates; }
};

void RegisterSeat() {
  RegisterComponent<Seat>("TestSeat")
      .Field("size", &Seat::size)
      .Field("speed", &Seat::speed)
      .Field("offset", &Seat::offset)
      .Field("target", &Seat::target)
      .Field("other", &Seat::other);
}

struct SceneLoaderTest : ::testing::Test {
  void SetUp() override {
    testing_support::RegisterAllTypes();
    RegisterSeat();
  }
  World world;
};

}  // namespace

TEST_F(SceneLoaderTest, BuildsObjectsComponentsAndReferences) {
  auto r = LoadSceneText(world, R"({"objects": [
    {"name": "Salon", "position": [1, 2, 3], "rotation": [0, 90, 0], "children": [
      {"name": "Chair", "components": [{"type": "TestSeat", "size": 3, "speed": 1.5, "offset": [0, 1, 0],
                                        "target": "Salon/Chair/Seat", "other": "Salon:TestSeat"}],
       "children": [{"name": "Seat", "active": false}]}
    ], "components": [{"type": "TestSeat"}]}
  ]})", "inline.json");
  ASSERT_TRUE(r.ok) << r.error;
  GameObject* chair = world.Find("Salon/Chair");
  ASSERT_NE(chair, nullptr);
  auto* seat = chair->GetComponent<Seat>();
  EXPECT_EQ(seat->size, 3);
  EXPECT_FLOAT_EQ(seat->speed, 1.5f);
  EXPECT_EQ(seat->target.Get(), world.Find("Salon/Chair/Seat"));
  EXPECT_EQ(seat->other.Get(), world.Find("Salon")->GetComponent<Seat>());
  EXPECT_EQ(seat->creates, 1);
  EXPECT_FALSE(world.Find("Salon/Chair/Seat")->activeSelf());
  EXPECT_NEAR(world.Find("Salon")->transform().position().z, 3, 1e-6);
}

// Every kind of bad data stops the load with one message naming the file, the JSON path and the
// problem, and leaves nothing behind.
struct BadCase {
  const char* name;
  const char* json;
  const char* path;     // expected JSON path in the message
  const char* problem;  // expected words
};

class BadSceneTest : public SceneLoaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSceneTest, StopsWithOneClearMessage) {
  const BadCase& c = GetParam();
  world.CreateObject("AlreadyThere");
  auto r = LoadSceneText(world, c.json, "bad.json");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("bad.json"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(c.path), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(c.problem), std::string::npos) << r.error;
  EXPECT_EQ(world.ObjectCount(), 1u) << "a failed load must leave nothing behind";
  EXPECT_EQ(world.roots().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadSceneTest,
    ::testing::Values(
        BadCase{"syntax", R"({"objects": [ {"name": "A",, } ]})", "bad.json", "syntax error"},
        BadCase{"unknownType", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})",
                "/objects/0/components/0/type", "unknown component type 'NoSuchThing'"},
        BadCase{"unknownField", R"({"objects": [{"name": "A", "components": [{"type": "TestSeat", "sise": 1}]}]})",
                "/objects/0/components/0/sise", "unknown field 'sise'"},
        BadCase{"wrongType", R"({"objects": [{"name": "A", "components": [{"type": "TestSeat", "size": "big"}]}]})",
                "/objects/0/components/0/size", "expected an integer, got a string"},
        BadCase{"danglingRef",
                R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "TestSeat", "target": "A/Nope"}]}]}]})",
                "/objects/0/children/0/components/0/target", "resolves to no object"},
        BadCase{"wrongVector", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "/objects/0/position",
                "expected a list of 3 numbers"},
        BadCase{"unknownKey", R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour", "unknown key"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneLoaderTest, PrefabInstancesTakeOverridesAndScopedReferences) {
  testing_support::TempFolder folder;
  std::filesystem::create_directories(folder.path() + "/prefabs");
  std::ofstream(folder.path() + "/prefabs/Chair.json") << R"({"name": "Chair",
      "components": [{"type": "TestSeat", "size": 1, "target": "./Seat"}],
      "children": [{"name": "Seat"}]})";
  const std::string oldRoot = AssetDatabase::Root();
  AssetDatabase::SetRoot(folder.path());
  auto r = LoadSceneText(world, R"({"objects": [
      {"prefab": "Chair", "name": "Left", "position": [-2, 0, 0], "overrides": {".:TestSeat": {"size": 5}}},
      {"prefab": "Chair", "name": "Right"}]})", "prefabs.json");
  AssetDatabase::SetRoot(oldRoot);
  ASSERT_TRUE(r.ok) << r.error;
  auto* left = world.Find("Left")->GetComponent<Seat>();
  auto* right = world.Find("Right")->GetComponent<Seat>();
  EXPECT_EQ(left->size, 5);
  EXPECT_EQ(right->size, 1);
  EXPECT_EQ(left->target.Get(), world.Find("Left/Seat"));
  EXPECT_EQ(right->target.Get(), world.Find("Right/Seat"));
}

TEST_F(SceneLoaderTest, AsyncLoadReportsProgressAndReplacesTheScene) {
  testing_support::TempFolder folder;
  std::filesystem::create_directories(folder.path() + "/scenes");
  std::ofstream(folder.path() + "/scenes/build.json") << R"({"scenes": ["first", "second"]})";
  std::ofstream(folder.path() + "/scenes/second.json") << R"({"objects": [{"name": "New"}]})";
  const std::string oldRoot = AssetDatabase::Root();
  AssetDatabase::SetRoot(folder.path());
  GameObject& keep = world.CreateObject("Keeper");
  keep.surviveSceneLoads = true;
  world.CreateObject("Old");
  auto& scenes = world.Service<SceneManager>();
  auto op = scenes.LoadSceneAsync(1);
  std::vector<float> progress;
  while (!op->isDone) {
    world.Step();
    progress.push_back(op->progress);
  }
  AssetDatabase::SetRoot(oldRoot);
  EXPECT_FALSE(op->failed) << op->error;
  EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.6f, 0.9f, 1.0f}));
  EXPECT_EQ(world.Find("Old"), nullptr);
  EXPECT_NE(world.Find("New"), nullptr);
  EXPECT_NE(world.Find("Keeper"), nullptr);
  EXPECT_EQ(world.sceneBuildIndex, 1);
}

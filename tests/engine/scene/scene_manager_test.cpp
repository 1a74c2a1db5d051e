#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/scene/scene_manager.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

struct Ticks : Component {
  int* updates = nullptr;
  void OnUpdate() override { ++*updates; }
};

// Swaps the scene from its frame tick, once, as a "play again" button handler would.
struct SwapsScene : Component {
  std::string file;
  bool ok = false;
  void OnUpdate() override {
    if (file.empty()) return;
    std::string error;
    ok = world().Service<SceneManager>().LoadScene(file, &error);
    EXPECT_TRUE(ok) << error;
    file.clear();
  }
};

}  // namespace

TEST(SceneManagerSwap, LoadFromAFrameTickLeavesTheRestOfTheTickWalkIntact) {
  // The old scene's components are freed in the middle of the walk; the survivors behind them
  // tick once in that frame and the freed ones not at all.
  testing_support::RegisterAllTypes();
  testing_support::TempFolder folder;
  const std::string file = folder.File("next.json");
  std::ofstream(file) << R"({"objects": [{"name": "Next"}]})";
  World world;
  GameObject& loader = world.CreateObject("Loader");
  loader.surviveSceneLoads = true;
  auto& swap = loader.AddComponent<SwapsScene>();
  int oldUpdates = 0, keeperUpdates = 0;
  for (int i = 0; i < 3; ++i) world.CreateObject("Old").AddComponent<Ticks>().updates = &oldUpdates;
  GameObject& keeper = world.CreateObject("Keeper");
  keeper.surviveSceneLoads = true;
  keeper.AddComponent<Ticks>().updates = &keeperUpdates;
  world.Step();
  EXPECT_EQ(keeperUpdates, 1);
  oldUpdates = 0;
  swap.file = file;
  world.Step();
  EXPECT_TRUE(swap.ok);
  EXPECT_EQ(oldUpdates, 0);
  EXPECT_EQ(keeperUpdates, 2);
  EXPECT_NE(world.Find("Next"), nullptr);
  EXPECT_EQ(world.Find("Old"), nullptr);
  world.Step();
  EXPECT_EQ(keeperUpdates, 3);
}

/*
 * Checks that a scene can be replaced while the world is still running component hooks, and that a
 * build list takes plain scene names. The swap tests build old objects and survivors by hand, let
 * a small component call LoadScene from the hook under test, then compare tick counters and object
 * lookups after further steps. The counters live on the test's stack and outlast the components
 * that raise them. The build list test works on files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_manager.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

// The counter belongs to the test and must be set before the first step, since OnUpdate writes
// through the pointer unchecked.
struct Ticks : Component {
  int* updates = nullptr;
  void OnUpdate() override { ++*updates; }
};

// Swaps the scene from its frame tick, once, as a "play again" button handler would.
struct SwapsScene : Component {
  // Empty means nothing to do. The tick clears it after the load, which writes to this component,
  // so its object must have surviveSceneLoads set.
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
  // These stand between the loader and the keeper, so the swap frees them while the walk still has
  // the keeper ahead.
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

namespace {
// Swaps the scene from one of its hooks or from a routine.
struct SwapsFrom : Component {
  enum When { Tick, Routine_, Enable, Disable, Destroy_ } when = Tick;
  std::string file;
  bool* swapped = nullptr;
  // Touches nothing of its own after the load: it may have gone with the old scene.
  void Swap() {
    if (file.empty()) return;
    // Emptied before the load, so that a hook of this component that runs during it finds no file
    // and returns.
    const std::string next = std::exchange(file, std::string());
    bool* result = swapped;
    std::string error;
    *result = world().Service<SceneManager>().LoadScene(next, &error);
    EXPECT_TRUE(*result) << error;
  }
  Routine Later() {
    // The first step starts the routine while file is still empty; the test fills it in before the
    // routine resumes.
    co_await NextFrame{};
    Swap();
  }
  void OnStart() override {
    if (when == Routine_) StartRoutine(Later());
  }
  void OnUpdate() override {
    if (when == Tick) Swap();
  }
  void OnEnable() override {
    if (when == Enable) Swap();
  }
  void OnDisable() override {
    if (when == Disable) Swap();
  }
  void OnDestroy() override {
    if (when == Destroy_) Swap();
  }
};
}  // namespace

TEST(SceneManagerSwap, LoadFromAnyHookReplacesTheSceneOnce) {
  testing_support::RegisterAllTypes();
  testing_support::TempFolder folder;
  const std::string file = folder.File("next.json");
  std::ofstream(file)
      << R"({"objects": [{"name": "Next"}, {"name": "Other", "children": [{"name": "Leaf"}]}]})";
  struct Case {
    const char* name;
    SwapsFrom::When when;
  };
  const Case cases[] = {{"frame tick", SwapsFrom::Tick},
                        {"routine", SwapsFrom::Routine_},
                        {"enable hook of an object that goes with the old scene", SwapsFrom::Enable},
                        {"disable hook", SwapsFrom::Disable},
                        {"destroy hook, inside the destroys", SwapsFrom::Destroy_}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    int oldUpdates = 0, keeperUpdates = 0;
    GameObject& keeper = world.CreateObject("Keeper");
    keeper.surviveSceneLoads = true;
    keeper.AddComponent<Ticks>().updates = &keeperUpdates;
    for (int i = 0; i < 3; ++i) {
      GameObject& old = world.CreateObject("Old");
      old.AddComponent<Ticks>().updates = &oldUpdates;
      world.CreateObject("OldChild", &old.transform()).AddComponent<Ticks>().updates = &oldUpdates;
    }
    GameObject& loader = world.CreateObject("Loader");
    // The enable case loses its loader to the load it asks for, and the destroy case is already
    // losing it, so neither counts it at the end.
    const bool loaderStays = c.when != SwapsFrom::Destroy_ && c.when != SwapsFrom::Enable;
    loader.surviveSceneLoads = loaderStays;
    // Starts inactive so that SetActive(true) further down is a real change and raises the enable
    // hook.
    if (c.when == SwapsFrom::Enable) loader.SetActive(false);
    bool swapped = false;
    auto& swap = loader.AddComponent<SwapsFrom>();
    swap.when = c.when;
    swap.swapped = &swapped;
    world.Step();
    // Set after the first step, so that step finds nothing to load, and before the calls below,
    // whose hooks may swap at once.
    swap.file = file;
    if (c.when == SwapsFrom::Disable) loader.SetActive(false);
    if (c.when == SwapsFrom::Enable) loader.SetActive(true);
    if (c.when == SwapsFrom::Destroy_) world.Destroy(loader);
    // A hook that has swapped already skips the loop; the tick and routine cases need a step to
    // reach theirs.
    for (int i = 0; i < 3 && !swapped; ++i) world.Step();
    ASSERT_TRUE(swapped);
    world.Step();  // the new scene's first full frame
    oldUpdates = 0;
    const int keeperBefore = keeperUpdates;
    world.Step(2);
    EXPECT_EQ(keeperUpdates, keeperBefore + 2);
    EXPECT_EQ(oldUpdates, 0);
    EXPECT_EQ(world.Find("Old"), nullptr);
    EXPECT_NE(world.Find("Next"), nullptr);
    EXPECT_NE(world.Find("Other/Leaf"), nullptr);
    // Next, Other, Leaf and Keeper make four; a loader that stays, active or not, is the fifth.
    EXPECT_EQ(world.objectCount(), loaderStays ? 5u : 4u);
  }
}

TEST(SceneManagerBuildList, EntriesAreSceneNamesNotPaths) {
  // A path in the build list was read as one typed on the command line, wherever it pointed.
  testing_support::RegisterAllTypes();
  testing_support::TempFolder folder;
  std::filesystem::create_directories(folder.path() + "/assets/scenes");
  const std::string outside = folder.File("outside.json");
  std::ofstream(outside) << R"({"objects": [{"name": "Outside"}]})";
  std::ofstream(folder.path() + "/assets/scenes/inside.json") << R"({"objects": [{"name": "Inside"}]})";
  // The root is static state that outlives this test, so it is kept here and put back at the end.
  const std::string oldRoot = AssetDatabase::Root();
  AssetDatabase::SetRoot(folder.path() + "/assets");
  for (const std::string& entry :
       {outside, std::string("../outside"), std::string("inside.json"), std::string()}) {
    SCOPED_TRACE(entry);
    std::ofstream(folder.path() + "/assets/scenes/build.json")
        << R"({"scenes": ["inside", ")" + entry + R"("]})";
    World world;
    SceneManager& scenes = world.Service<SceneManager>();
    std::string error;
    EXPECT_FALSE(scenes.LoadBuildList(&error));
    // The bad entry comes second, hence index 1: for inside.json the message holds "build.json: at
    // /scenes/1: 'inside.json' is no scene name".
    EXPECT_NE(error.find("build.json: at /scenes/1: '" + entry + "' is no scene name"), std::string::npos)
        << error;
    EXPECT_FALSE(scenes.LoadScene(1, &error));
    EXPECT_EQ(world.Find("Outside"), nullptr);
  }
  std::ofstream(folder.path() + "/assets/scenes/build.json") << R"({"scenes": ["inside"]})";
  // Nothing calls LoadBuildList on this fresh world, so loading by index has to get the list
  // without it.
  World world;
  std::string error;
  EXPECT_TRUE(world.Service<SceneManager>().LoadScene(0, &error)) << error;
  EXPECT_NE(world.Find("Inside"), nullptr);
  AssetDatabase::SetRoot(oldRoot);
}

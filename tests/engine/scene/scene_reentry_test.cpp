// Scene loads and prefab instances asked for from inside the hooks of the objects they make or
// take away: every load ends, the world ends on one scene, and each component that was created
// gets exactly one destroy hook.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "engine/core/field_codec.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_registration.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/button.hpp"
#include "tests/support/random_world.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

// Hooks seen per component, by id.
struct HookCounts {
  int creates = 0, enables = 0, disables = 0, destroys = 0;
};
std::map<uint64_t, HookCounts>& Ledger() {
  static std::map<uint64_t, HookCounts> ledger;
  return ledger;
}

// Does what its fields say from its create and destroy hooks: "load:<scene>" swaps the scene,
// "spawn:<prefab>" instantiates a prefab at the top, "child:<prefab>" one under its own object.
struct Probe : Component {
  std::string onCreate, onDestroy;
  static inline int actions = 0;
  static inline int failedActions = 0;
  void Act(const std::string& action) {
    if (action.empty()) return;
    ++actions;
    const size_t colon = action.find(':');
    const std::string verb = action.substr(0, colon), what = action.substr(colon + 1);
    std::string error;
    bool ok = true;
    // Nothing of this component is touched after the call: it may have gone with the old scene.
    World& w = world();
    if (verb == "load") ok = w.Service<SceneManager>().LoadScene(what, &error);
    if (verb == "spawn") ok = InstantiatePrefab(w, what, nullptr, &error) != nullptr;
    if (verb == "child") ok = InstantiatePrefab(w, what, &transform(), &error) != nullptr;
    if (!ok) ++failedActions;
  }
  void OnCreate() override {
    ++Ledger()[testing_support::ObjectKey(objectId())].creates;
    Act(onCreate);
  }
  void OnEnable() override { ++Ledger()[testing_support::ObjectKey(objectId())].enables; }
  void OnDisable() override { ++Ledger()[testing_support::ObjectKey(objectId())].disables; }
  void OnDestroy() override {
    ++Ledger()[testing_support::ObjectKey(objectId())].destroys;
    Act(onDestroy);
  }
};

struct SceneReentryTest : ::testing::Test {
  void SetUp() override {
    testing_support::RegisterAllTypes();
    static bool registered = false;
    if (!registered) {
      RegisterComponent<Probe>("TestReentryProbe")
          .Field("onCreate", &Probe::onCreate)
          .Field("onDestroy", &Probe::onDestroy);
      registered = true;
    }
    Ledger().clear();
    Probe::actions = Probe::failedActions = 0;
    std::filesystem::create_directories(folder.path() + "/scenes");
    std::filesystem::create_directories(folder.path() + "/prefabs");
    oldRoot = AssetDatabase::Root();
    AssetDatabase::SetRoot(folder.path());
  }
  void TearDown() override { AssetDatabase::SetRoot(oldRoot); }

  // A scene of objects named `name` + 0.., each with a probe doing `onCreate` and `onDestroy`.
  void Scene(const std::string& name, int objects, const std::string& onCreate = "",
             const std::string& onDestroy = "") {
    std::string list;
    for (int i = 0; i < objects; ++i)
      list += std::string(i ? "," : "") + R"({"name": ")" + name + std::to_string(i) +
              R"(", "components": [{"type": "TestReentryProbe", "onCreate": ")" + onCreate +
              R"(", "onDestroy": ")" + onDestroy + R"("}], "children": [{"name": "Leaf"}]})";
    std::ofstream(folder.path() + "/scenes/" + name + ".json") << R"({"objects": [)" + list + "]}";
  }
  void Prefab(const std::string& name, const std::string& onCreate = "", const std::string& onDestroy = "") {
    std::ofstream(folder.path() + "/prefabs/" + name + ".json")
        << R"({"name": ")" + name + R"(", "components": [{"type": "TestReentryProbe", "onCreate": ")" +
               onCreate + R"(", "onDestroy": ")" + onDestroy + R"("}]})";
  }
  // Root names, in order.
  std::vector<std::string> RootNames() const {
    std::vector<std::string> names;
    for (Transform* r : world.roots()) names.push_back(r->gameObject().name);
    return names;
  }
  // Takes everything down and checks the hook rules on every probe ever created.
  void ExpectEachCreatedProbeDestroyedOnce() {
    world.UnloadScene();
    world.ProcessDestroys();
    EXPECT_EQ(world.objectCount(), 0u);
    for (const auto& [key, h] : Ledger()) {
      SCOPED_TRACE(key);
      EXPECT_EQ(h.creates, 1);
      EXPECT_EQ(h.destroys, 1);
      EXPECT_EQ(h.enables, h.disables);
    }
  }

  testing_support::TempFolder folder;
  std::string oldRoot;
  World world;
};

}  // namespace

TEST_F(SceneReentryTest, ALoadAskedForByTheUnloadOfAnotherLoadWins) {
  // Old's destroy hooks ask for Late while the load of Next takes Old away: Late is the scene
  // asked for last, and the world ends on it alone.
  Scene("Old", 2, "", "load:Late");
  Scene("Next", 2);
  Scene("Late", 1);
  std::string error;
  SceneManager& scenes = world.Service<SceneManager>();
  ASSERT_TRUE(scenes.LoadScene("Old", &error)) << error;
  ASSERT_TRUE(scenes.LoadScene("Next", &error)) << error;
  world.Step();
  EXPECT_EQ(RootNames(), std::vector<std::string>{"Late0"});
  EXPECT_EQ(world.sceneName, "Late");
  EXPECT_EQ(Probe::failedActions, 0);
  ExpectEachCreatedProbeDestroyedOnce();
}

TEST_F(SceneReentryTest, WhatTheUnloadsHooksSpawnGoesWithTheOldScene) {
  Prefab("Spark");
  struct Case {
    const char* name;
    const char* onDestroy;
  } cases[] = {{"at the top", "spawn:Spark"}, {"under the dying object", "child:Spark"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene("Old", 3, "", c.onDestroy);
    Scene("Next", 1);
    std::string error;
    SceneManager& scenes = world.Service<SceneManager>();
    ASSERT_TRUE(scenes.LoadScene("Old", &error)) << error;
    ASSERT_TRUE(scenes.LoadScene("Next", &error)) << error;
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Next0"});
    world.Step();
    ExpectEachCreatedProbeDestroyedOnce();
    Ledger().clear();
  }
}

TEST_F(SceneReentryTest, APrefabThatInstantiatesItselfEnds) {
  Prefab("Echo", "spawn:Echo");
  std::string error;
  GameObject* first = InstantiatePrefab(world, "Echo", nullptr, &error);
  ASSERT_NE(first, nullptr) << error;
  // Each instance asked for one more; the chain was cut with a message at some depth.
  EXPECT_GT(Probe::failedActions, 0);
  EXPECT_LT(world.objectCount(), 100u);
  world.Step();
  ExpectEachCreatedProbeDestroyedOnce();
}

TEST_F(SceneReentryTest, ASceneThatLoadsItselfOnCreateEnds) {
  Scene("Loop", 1, "load:Loop");
  std::string error;
  world.Service<SceneManager>().LoadScene("Loop", &error);
  world.Step();
  EXPECT_LT(world.objectCount(), 10u);
  EXPECT_GT(Probe::failedActions, 0);
  ExpectEachCreatedProbeDestroyedOnce();
}

TEST_F(SceneReentryTest, ALoadFromTheNewScenesCreateHookReplacesIt) {
  Scene("First", 2, "load:Second");
  Scene("Second", 2);
  std::string error;
  ASSERT_TRUE(world.Service<SceneManager>().LoadScene("First", &error)) << error;
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"Second0", "Second1"}));
  EXPECT_EQ(world.sceneName, "Second");
  world.Step();
  ExpectEachCreatedProbeDestroyedOnce();
}

TEST_F(SceneReentryTest, AnInstanceWhoseHooksSwapTheSceneAwayComesBackNull) {
  Prefab("Swapper", "load:Next");
  Scene("Next", 1);
  std::string error;
  EXPECT_EQ(InstantiatePrefab(world, "Swapper", nullptr, &error), nullptr);
  EXPECT_EQ(RootNames(), std::vector<std::string>{"Next0"});
  ExpectEachCreatedProbeDestroyedOnce();
}

namespace {

// Hook rules that hold at every moment, for every probe ever seen.
void CheckLedger(std::vector<std::string>& faults, const std::string& where) {
  for (const auto& [key, h] : Ledger()) {
    if (h.creates > 1 || h.destroys > 1 || h.destroys > h.creates || h.disables > h.enables ||
        h.enables > h.disables + 1)
      faults.push_back(where + ": component " + std::to_string(key) + " had " + std::to_string(h.creates) +
                       " create, " + std::to_string(h.enables) + " enable, " + std::to_string(h.disables) +
                       " disable and " + std::to_string(h.destroys) + " destroy hooks");
  }
}

}  // namespace

TEST_F(SceneReentryTest, SeededLoadsInstancesDestroysAndClonesKeepTheLifecycleRules) {
  // Scenes whose objects spawn as they go (at the top: must go with their scene), make child
  // instances as they start, or load another scene from their destroy hooks; prefabs that make
  // more of themselves.
  Scene("Calm", 3);
  Scene("Sparky", 2, "child:Leafy", "spawn:Spark");
  Scene("Chain", 2, "", "load:Calm");
  Prefab("Spark");
  Prefab("Leafy");
  Prefab("Echo", "spawn:Echo");
  Prefab("Nest", "child:Leafy", "spawn:Spark");
  std::ofstream(folder.path() + "/scenes/build.json") << R"({"scenes": ["Calm", "Sparky", "Chain"]})";
  const std::vector<std::string> scenes{"Calm", "Sparky", "Chain"};
  const std::vector<std::string> prefabs{"Spark", "Leafy", "Echo", "Nest", "Missing"};
  for (const uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    testing_support::SeededRng rng{seed};
    std::vector<std::string> faults;
    {
      World w;
      SceneManager& manager = w.Service<SceneManager>();
      ASSERT_TRUE(manager.LoadBuildList(nullptr));
      for (int op = 0; op < 300 && faults.empty(); ++op) {
        const std::string where = "operation " + std::to_string(op);
        const std::vector<GameObject*> all = testing_support::AllObjects(w);
        GameObject* any = rng.AnyOf(all);
        std::string error;
        switch (rng.Below(9)) {
          case 0: {
            const std::string& next = scenes[rng.Below(scenes.size())];
            if (!manager.LoadScene(next, &error)) faults.push_back(where + ": " + error);
            // Only what survives loads and what the new scene brought stand at the top; what the
            // old scene's destroy hooks spawned went with it.
            for (Transform* r : w.roots())
              if (!r->gameObject().surviveSceneLoads && r->gameObject().name.rfind(w.sceneName, 0) != 0)
                faults.push_back(where + ": '" + r->gameObject().name + "' stayed through the load of " +
                                 next);
            break;
          }
          case 1:
            manager.LoadSceneAsync(static_cast<int>(rng.Below(scenes.size())));
            break;
          case 2:
            InstantiatePrefab(w, prefabs[rng.Below(prefabs.size())],
                              rng.Chance(50) && any ? &any->transform() : nullptr, &error);
            break;
          case 3:
            if (any) w.Destroy(*any);
            break;
          case 4:
            if (any && !any->components().empty()) w.Destroy(*any->components().front());
            break;
          case 5:
            if (any) w.Instantiate(*any, rng.Chance(50) ? &rng.AnyOf(all)->transform() : nullptr);
            break;
          case 6:
            if (any) any->SetActive(!any->activeSelf());
            break;
          case 7:
            if (any && !any->transform().parent()) any->surviveSceneLoads = !any->surviveSceneLoads;
            break;
          default:
            w.Step();
        }
        CheckLedger(faults, where);
        for (GameObject* g : testing_support::AllObjects(w))
          for (const auto& c : g->components())
            if (Ledger()[testing_support::ObjectKey(c->objectId())].destroys)
              faults.push_back(where + ": a destroyed component is still on '" + g->name + "'");
      }
      // The end: everything goes, and each created probe had exactly one destroy hook. The
      // destroy hooks spawn at the top as they go, so a few rounds.
      for (int round = 0; round < 8 && w.objectCount(); ++round) {
        for (Transform* r : w.roots()) r->gameObject().surviveSceneLoads = false;
        w.UnloadScene();
        w.ProcessDestroys();
      }
      if (w.objectCount() != 0)
        faults.push_back(std::to_string(w.objectCount()) + " objects left at the end");
      for (const auto& [key, h] : Ledger())
        if (h.creates != h.destroys)
          faults.push_back("component " + std::to_string(key) + " created but never destroyed");
    }
    EXPECT_TRUE(faults.empty()) << testing_support::SeedFaults(seed, faults);
    Ledger().clear();
  }
}

namespace {
// Swaps the scene from its first trigger hook: the load frees the contact's objects at once,
// in the middle of the physics step's delivery.
struct SwapsOnContact : Component {
  std::string scene;
  int* hooks = nullptr;
  void OnTriggerEnter(Collider&) override {
    ++*hooks;
    if (scene.empty()) return;
    const std::string next = std::exchange(scene, std::string());
    World& w = world();
    std::string error;
    EXPECT_TRUE(w.Service<SceneManager>().LoadScene(next, &error)) << error;
  }
};
}  // namespace

TEST_F(SceneReentryTest, ALoadFromATriggerHookEndsTheDeliveryOnTheOldScene) {
  RegisterPhysicsTypes();
  Scene("Next", 1);
  int hooks = 0;
  // Zones and walkers on one spot, each with a swapping component and more behind it, every one
  // in contact with every other; a trigger under a moving body whose Rigidbody sits on its parent.
  for (int i = 0; i < 4; ++i) {
    GameObject& zone = world.CreateObject("Zone");
    auto& box = zone.AddComponent<BoxCollider>();
    box.size = {2, 2, 2};
    box.isTrigger = true;
    for (int k = 0; k < 2; ++k) zone.AddComponent<SwapsOnContact>().hooks = &hooks;
    GameObject& walker = world.CreateObject("Walker");
    walker.AddComponent<CharacterController>().center = {0, 1, 0};
    for (int k = 0; k < 2; ++k) walker.AddComponent<SwapsOnContact>().hooks = &hooks;
    GameObject& car = world.CreateObject("Car");
    car.AddComponent<Rigidbody>().isKinematic = true;
    GameObject& bumper = world.CreateObject("Bumper", &car.transform());
    auto& bumperBox = bumper.AddComponent<BoxCollider>();
    bumperBox.size = {1, 1, 1};
    bumperBox.isTrigger = true;
    bumper.AddComponent<SwapsOnContact>().hooks = &hooks;
    car.AddComponent<SwapsOnContact>().hooks = &hooks;
  }
  std::vector<SwapsOnContact*> all;
  world.FindAll(all);
  all[all.size() / 2]->scene = "Next";
  world.Step(2);
  EXPECT_GT(hooks, 0);
  EXPECT_EQ(RootNames(), std::vector<std::string>{"Next0"});
  world.Step();
  ExpectEachCreatedProbeDestroyedOnce();
}

TEST_F(SceneReentryTest, AButtonWhoseClickSwapsTheSceneAwayEndsTheClick) {
  // "Play again": the click's first listener loads the next scene, which frees the button and
  // the event being raised; nothing more of that event runs.
  Scene("Next", 1);
  GameObject& menu = world.CreateObject("Menu");
  auto& button = menu.AddComponent<Button>();
  int later = 0;
  button.onClick.AddListener([&w = world] {
    std::string error;
    EXPECT_TRUE(w.Service<SceneManager>().LoadScene("Next", &error)) << error;
  });
  button.onClick.AddListener([&later] { ++later; });
  world.Step();
  button.Click();
  EXPECT_EQ(later, 0);
  EXPECT_EQ(RootNames(), std::vector<std::string>{"Next0"});
}

TEST_F(SceneReentryTest, ALoadFromATweensCompletionLeavesTheOtherTweensOfTheFrameIntact) {
  // Tweens of old objects and of one that stays all end in one frame; the first completion
  // loads the next scene and frees the old objects, whose tweens are still in the walk.
  Scene("Next", 1);
  int completions = 0;
  GameObject& keeper = world.CreateObject("Keeper");
  keeper.surviveSceneLoads = true;
  for (int i = 0; i < 6; ++i) {
    GameObject& old = world.CreateObject("Old");
    TweenHandle h = Tweens::Move(old.transform(), {1, 0, 0}, 0.1f);
    if (i == 2)
      h.OnComplete([&w = world, &completions] {
        ++completions;
        std::string error;
        EXPECT_TRUE(w.Service<SceneManager>().LoadScene("Next", &error)) << error;
      });
    else
      h.OnComplete([&completions] { ++completions; });
    Tweens::Move(keeper.transform(), {2, 0, 0}, 0.1f).OnComplete([&completions] { ++completions; });
  }
  world.Advance(0.5);
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"Keeper", "Next0"}));
  EXPECT_EQ(keeper.transform().position(), Vec3(2, 0, 0));
  EXPECT_GE(completions, 3);
}

// The tutorial with three distance stages along a line; the player is moved by hand.
#include <gtest/gtest.h>

#include <memory>

#include "engine/fx/guide_arrow_renderer.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/save_load_handler.hpp"
#include "game/guidance/tutorial_controller.hpp"
#include "game/guidance/tutorial_stage.hpp"
#include "game/player/player.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using testing_support::TestWorld;

constexpr const char* kKey = "inttutorial";

// Puts the game-wide switches back after a test flips them: the asset cache outlives worlds.
struct SettingsGuard {
  game::Settings* s = (testing_support::RegisterAllTypes(), game::DataManager::GetSettings());
  bool tutorial = s->enableTutorial;
  bool saving = s->enableSaving;
  ~SettingsGuard() {
    s->enableTutorial = tutorial;
    s->enableSaving = saving;
  }
};

class TutorialTest : public ::testing::Test {
 protected:
  // Builds the scene; `stageCount` stages at x = 0, 5, 10 (z = 10), each with a marker.
  void Build(int stageCount, bool withSaveHandler = false, engine::KeyValueStore* store = nullptr) {
    tw = std::make_unique<TestWorld>(store);
    engine::World& w = tw->world();
    player = &w.CreateObject("Player");
    player->AddComponent<game::Player>();
    GameObject& t = w.CreateObject("Tutorial");
    t.SetActive(false);
    arrow = &t.AddComponent<engine::GuideArrowRenderer>();
    controller = &t.AddComponent<game::TutorialController>();
    controller->arrowRenderer = arrow;
    for (int i = 0; i < stageCount; ++i) {
      GameObject& s = w.CreateObject("Stage" + std::to_string(i), &t.transform());
      s.transform().SetPosition({5.0f * static_cast<float>(i), 0, 10});
      markers.push_back(&w.CreateObject("Marker" + std::to_string(i), &s.transform()));
      auto& stage = s.AddComponent<game::ExampleStage>();
      stage.objectToSpawn = markers.back();
      controller->stages.push_back(&stage);
    }
    if (withSaveHandler) w.CreateObject("Saver").AddComponent<game::SaveLoadHandler>();
    t.SetActive(true);
    tutorialObject = &t;
  }
  void PlacePlayer(Vec3 p) { player->transform().SetPosition(p); }
  bool Gone() const { return tw->world().Find("Tutorial") == nullptr; }

  SettingsGuard guard;
  std::unique_ptr<TestWorld> tw;
  GameObject* player = nullptr;
  GameObject* tutorialObject = nullptr;
  engine::GuideArrowRenderer* arrow = nullptr;
  game::TutorialController* controller = nullptr;
  std::vector<GameObject*> markers;
};

TEST_F(TutorialTest, StagesRunInOrderBehindTheArrowAndTheEndSavesMinusOneAndRemovesTheTutorial) {
  Build(3);
  PlacePlayer({-20, 0, -20});
  tw->Step();
  EXPECT_EQ(arrow->target, Vec3(0, 0, 10));
  EXPECT_TRUE(markers[0]->activeSelf());
  EXPECT_FALSE(markers[1]->activeSelf()) << "waiting stages hide their objects";

  for (int i = 0; i < 2; ++i) {
    PlacePlayer({5.0f * static_cast<float>(i) + 1.0f, 0, 10});
    tw->Step(2);
    EXPECT_EQ(controller->currentStageIndex, i + 1);
    EXPECT_EQ(arrow->target, Vec3(5.0f * static_cast<float>(i + 1), 0, 10));
    EXPECT_TRUE(markers[static_cast<size_t>(i)]->activeSelf()) << "a done stage keeps its object shown";
    EXPECT_TRUE(markers[static_cast<size_t>(i) + 1]->activeSelf());
    controller->Save();
    EXPECT_EQ(tw->store().GetInt(kKey, -99), i + 1);
  }
  PlacePlayer({10, 0, 9});
  tw->Step(2);
  EXPECT_EQ(tw->store().GetInt(kKey, -99), -1) << "saved at once, without a focus loss";
  EXPECT_TRUE(Gone());
  EXPECT_EQ(engine::GuideArrowRenderer::FindDrawn(tw->world()), nullptr);
  EXPECT_EQ(game::TutorialController::Instance(), nullptr);
}

TEST_F(TutorialTest, ExactlyOneAndAHalfUnitsAwayDoesNotComplete) {
  Build(3);
  PlacePlayer({1.5f, 0, 10});
  tw->Step(5);
  EXPECT_EQ(controller->currentStageIndex, 0);
  PlacePlayer({1.499f, 0, 10});
  tw->Step(2);
  EXPECT_EQ(controller->currentStageIndex, 1);
}

TEST_F(TutorialTest, ADisabledTutorialRemovesItselfAtCreationAndSavesNothing) {
  guard.s->enableTutorial = false;
  Build(3, /*withSaveHandler=*/true);
  tw->Step();
  EXPECT_TRUE(Gone());
  tw->world().PostFocus(false);
  tw->Step();
  EXPECT_EQ(tw->store().GetInt(kKey, -99), -99);
}

TEST_F(TutorialTest, AnEmptyStageListEndsTheTutorialInsteadOfCrashing) {
  for (bool enabled : {true, false}) {
    guard.s->enableTutorial = enabled;
    Build(0);
    tw->Step();
    EXPECT_TRUE(Gone()) << "enabled " << enabled;
  }
}

// What a saved stage does at the next start: -1 and any index at or past the list (the list was
// shortened) count as complete and remove the tutorial without touching the stored value; a
// negative one starts over; a stage in range is resumed.
TEST_F(TutorialTest, TheSavedStageDecidesWhereTheTutorialResumes) {
  struct Case {
    int saved;
    bool gone;
    int stage;  // the resumed stage when not gone
  };
  const Case cases[] = {{-1, true, 0}, {3, true, 0}, {9, true, 0}, {2, false, 2}, {1, false, 1}, {-5, false, 0}};
  for (const Case& c : cases) {
    testing_support::TempFolder folder;
    auto store = engine::KeyValueStore::Open(folder.File("save.db"));
    store->SetInt(kKey, c.saved);
    store->Commit();
    markers.clear();
    Build(3, /*withSaveHandler=*/true, store.get());
    PlacePlayer({-20, 0, -20});
    tw->Step(2);
    EXPECT_EQ(Gone(), c.gone) << "saved " << c.saved;
    if (!c.gone) {
      EXPECT_EQ(controller->currentStageIndex, c.stage) << "saved " << c.saved;
      EXPECT_EQ(arrow->target, Vec3(5.0f * static_cast<float>(c.stage), 0, 10)) << "saved " << c.saved;
      EXPECT_TRUE(markers[static_cast<size_t>(c.stage)]->activeSelf());
    }
    tw->world().PostFocus(false);
    tw->Step();
    const int expectedStored = c.gone ? c.saved : c.stage;
    EXPECT_EQ(store->GetInt(kKey, -99), expectedStored) << "saved " << c.saved;
    tw.reset();
  }
}

TEST_F(TutorialTest, EndingTheTutorialEarlySavesNothingAndTheNextRunResumes) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  Build(3, /*withSaveHandler=*/true, store.get());
  PlacePlayer({0, 0, 10});
  tw->Step(3);
  EXPECT_EQ(controller->currentStageIndex, 1);
  tw->world().PostFocus(false);
  tw->Step();
  EXPECT_EQ(store->GetInt(kKey, -99), 1);
  PlacePlayer({5, 0, 10});
  controller->CompleteAll();
  tw->Step();
  EXPECT_TRUE(Gone());
  tw->world().PostFocus(false);
  tw->Step();
  EXPECT_EQ(store->GetInt(kKey, -99), 1);
  tw.reset();

  markers.clear();
  Build(3, /*withSaveHandler=*/true, store.get());
  PlacePlayer({-20, 0, -20});
  tw->Step(2);
  EXPECT_FALSE(Gone());
  if (!Gone()) EXPECT_EQ(controller->currentStageIndex, 1);
  tw.reset();  // before the store it writes to
}

}  // namespace

namespace {

// A stage aimed at another object (a customer that walks, a chair) follows it, and its entry
// calls run once, also when the saved stage is the one the tutorial starts in.
TEST_F(TutorialTest, AStageWithATargetFollowsItAndItsEntryCallsRunOnce) {
  Build(2, /*withSaveHandler=*/true);
  engine::GameObject& walker = tw->world().CreateObject("Walker");
  walker.transform().SetPosition({-10, 0, 0});
  auto* first = static_cast<game::ExampleStage*>(controller->stages[0].Get());
  first->target = &walker;
  int entries = 0;
  first->onStageEnter.AddListener([&] { ++entries; });
  PlacePlayer({0, 0, 10});  // on the stage's own spot, not its target
  tw->Step(2);
  EXPECT_EQ(arrow->target, Vec3(-10, 0, 0));
  EXPECT_EQ(controller->currentStageIndex, 0);
  EXPECT_EQ(entries, 1) << "the load of stage 0 must not enter it again";
  walker.transform().SetPosition({0, 0, 9});
  tw->Step(2);
  EXPECT_EQ(controller->currentStageIndex, 1);
}

}  // namespace

// The tutorial with three distance stages along a line; the player is moved by hand.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "engine/fx/guide_arrow_renderer.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/guidance/tutorial_controller.hpp"
#include "game/guidance/tutorial_stage.hpp"
#include "game/player/player.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using testing_support::TestWorld;

constexpr const char* kKey = "inttutorial";

// Ends the tutorial from its frame tick, as a tester's click or a designer call would.
class TutorialCloser : public engine::Component {
 public:
  bool armed = false;
  void OnUpdate() override {
    if (!armed) return;
    armed = false;
    if (game::TutorialController* c = game::TutorialController::Instance()) c->CompleteAll();
  }
};

// Counts its object's destruction.
class DestroyCounter : public engine::Component {
 public:
  int* count = nullptr;
  void OnDestroy() override {
    if (count) ++*count;
  }
};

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
    entries.assign(static_cast<size_t>(stageCount), 0);
    for (int i = 0; i < stageCount; ++i)
      controller->stages[static_cast<size_t>(i)]->onStageEnter.AddListener(
          [this, i] { ++entries[static_cast<size_t>(i)]; });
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
  std::vector<int> entries;  // entries of each stage so far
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

// A stage may take its object with it when done (the floor rings); the last one's goes too.
TEST_F(TutorialTest, AStageThatHidesItsObjectWhenDoneLeavesNoneBehind) {
  Build(3);
  for (const auto& s : controller->stages) s->hideWhenDone = true;
  tutorialObject->transform().SetPosition({0, 0, 0});
  GameObject& outside = tw->world().CreateObject("Outside");  // not under the tutorial's object
  markers[2]->transform().SetParent(&outside.transform());
  PlacePlayer({-20, 0, -20});
  tw->Step();
  for (int i = 0; i < 3; ++i) {
    PlacePlayer({5.0f * static_cast<float>(i), 0, 10});
    tw->Step(2);
    EXPECT_FALSE(markers[static_cast<size_t>(i)]->activeSelf()) << "stage " << i;
  }
  EXPECT_TRUE(Gone());
}

// The arrow follows the stage's target while it moves, and a marker that asks to stands under it.
TEST_F(TutorialTest, TheArrowAndAFollowingMarkerTrackAMovingTarget) {
  Build(1);
  GameObject& walker = tw->world().CreateObject("Walker");
  walker.transform().SetPosition({-10, 0, 0});
  controller->stages[0]->target = &walker;
  controller->stages[0]->markFollowsArrow = true;
  PlacePlayer({-20, 0, -20});
  tw->Step();
  for (const Vec3 at : {Vec3(-10, 0, 0), Vec3(-8, 0, 3), Vec3(4, 0, -6)}) {
    walker.transform().SetPosition(at);
    tw->Step();
    EXPECT_EQ(arrow->target, at);
    EXPECT_EQ(markers[0]->transform().position(), at);
  }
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
  const Case cases[] = {{-1, true, 0}, {3, true, 0},  {9, true, 0},   {INT_MAX, true, 0},
                        {2, false, 2}, {1, false, 1}, {-5, false, 0}, {INT_MIN, false, 0}};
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
      for (size_t i = 0; i < markers.size(); ++i)
        EXPECT_EQ(markers[i]->activeSelf(), static_cast<int>(i) == c.stage)
            << "saved " << c.saved << ": the saved stage is entered alone, marker " << i;
      for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i], static_cast<int>(i) == c.stage ? 1 : 0)
            << "saved " << c.saved << ", stage " << i;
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
  if (!Gone()) {
    EXPECT_EQ(controller->currentStageIndex, 1);
  }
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

// The tutorial's end and a stage's end meeting in one frame, from either side, and an entry
// call that ends the tutorial itself: the controller goes once, and only a completed tutorial
// writes -1.
TEST_F(TutorialTest, AStageDoneInTheFrameTheTutorialIsEndedChangesNothingMore) {
  struct Case {
    const char* label;
    int stages;
    bool endFirst;   // CompleteAll before the frame in which the player reaches the stage
    bool endInside;  // the stage's own entry call ends the tutorial
    int stored;
  };
  const Case cases[] = {{"ended, then the last stage reached", 1, true, false, -99},
                        {"ended, then a middle stage reached", 2, true, false, -99},
                        {"last stage reached, then ended", 1, false, false, -1},
                        {"a stage whose entry ends the tutorial", 2, false, true, -99}};
  for (const Case& c : cases) {
    markers.clear();
    Build(c.stages);
    PlacePlayer({-20, 0, -20});
    if (c.endInside) {
      controller->stages[1]->onStageEnter.AddListener([this] { controller->CompleteAll(); });
    }
    tw->Step();
    int destroyed = 0;
    tutorialObject->AddComponent<DestroyCounter>().count = &destroyed;
    // Ticks after the controller: its end call lands in the frame the stage was done.
    auto& closer = tw->world().CreateObject("Closer").AddComponent<TutorialCloser>();
    PlacePlayer({0, 0, 10});
    if (c.endFirst) controller->CompleteAll();
    closer.armed = !c.endFirst && !c.endInside;
    tw->Step(4);
    EXPECT_TRUE(Gone()) << c.label;
    EXPECT_EQ(destroyed, 1) << c.label;
    EXPECT_EQ(tw->store().GetInt(kKey, -99), c.stored) << c.label;
    EXPECT_EQ(engine::GuideArrowRenderer::FindDrawn(tw->world()), nullptr) << c.label;
    tw.reset();
  }
}

// A stage is a scene object like any other: one destroyed while it is current or waiting must
// not leave the tutorial running into freed stages.
TEST_F(TutorialTest, AStageDestroyedDuringTheTutorialIsPassedOver) {
  struct Case {
    int destroyed;            // the stage whose object goes, while stage 0 is current
    std::vector<int> visits;  // the stages the player then walks to, in order
    int stageAfter;           // -1: the tutorial is complete
  };
  const Case cases[] = {{0, {1}, 2}, {1, {0}, 2}, {2, {0, 1}, -1}};
  for (const Case& c : cases) {
    markers.clear();
    Build(3);
    PlacePlayer({-20, 0, -20});
    tw->Step();
    tw->world().Destroy(controller->stages[static_cast<size_t>(c.destroyed)]->gameObject());
    tw->Step(2);
    for (int v : c.visits) {
      PlacePlayer({5.0f * static_cast<float>(v), 0, 10});
      tw->Step(3);
    }
    if (c.stageAfter < 0) {
      EXPECT_TRUE(Gone()) << "destroyed " << c.destroyed;
      EXPECT_EQ(tw->store().GetInt(kKey, -99), -1);
    } else {
      ASSERT_FALSE(Gone()) << "destroyed " << c.destroyed;
      EXPECT_EQ(controller->currentStageIndex, c.stageAfter) << "destroyed " << c.destroyed;
    }
    tw.reset();
  }
}

}  // namespace

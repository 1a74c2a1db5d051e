// The testers' panel over a small scene built in code, and over the salon for a reload.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/analytics/analytics_service.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/input/input.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/debug/debugger.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/guidance/tutorial_controller.hpp"
#include "game/guidance/tutorial_stage.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::GameObject;
using engine::PanelButton;

// A scene component carrying designer test actions, and one operation that is not one.
class ActionProbe : public engine::Component {
 public:
  // Run counts, one for each operation. The last must stay 0, because Other is registered but must
  // not be offered by the panel.
  int tests = 0, tiles = 0, others = 0;
  void Test() { ++tests; }
  void TestTile() { ++tiles; }
  void Other() { ++others; }
};

void RegisterProbe() {
  // SetUp runs before each test in the process, so the flag lets the type be registered once only.
  static bool done = false;
  if (done) return;
  done = true;
  engine::RegisterComponent<ActionProbe>("ActionProbe")
      .Op("Test", &ActionProbe::Test)
      .Op("TestTile", &ActionProbe::TestTile)
      .Op("Other", &ActionProbe::Other);
}

class DebuggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::RegisterAllTypes();
    RegisterProbe();
    settings = game::DataManager::GetSettings();
    savedEnableDebugger = settings->enableDebugger;
  }
  void TearDown() override {
    tw.reset();
    settings->enableDebugger = savedEnableDebugger;
    settings->showDebugButton = false;
    game::Debugger::allowedThisRun = true;
    game::Debugger::buttonShownThisRun = false;
  }

  PanelButton& Button(GameObject& parent, const char* name) {
    return tw->world().CreateObject(name, &parent.transform()).AddComponent<PanelButton>();
  }

  // The panel, a probe, and (optionally) a one-stage tutorial the player has not reached.
  void Build(bool withTutorial, engine::KeyValueStore* store = nullptr) {
    tw = std::make_unique<testing_support::TestWorld>(store);
    engine::World& w = tw->world();
    // More than 40 units from either tutorial stage, so the player cannot complete one by standing
    // near it.
    w.CreateObject("Player").AddComponent<game::Player>().transform().SetPosition({-30, 0, -30});
    GameObject& probeObject = w.CreateObject("Probe");
    probe = &probeObject.AddComponent<ActionProbe>();
    if (withTutorial) {
      GameObject& t = w.CreateObject("Tutorial");
      // Components wake as soon as they are added to an active object. Keeping this one inactive
      // until the loop is done lets the controller wake with its full stage list.
      t.SetActive(false);
      auto& controller = t.AddComponent<game::TutorialController>();
      // Two stages, at x = 0 and x = 5, so that a saved index of 1 names a stage that exists.
      for (int i = 0; i < 2; ++i) {
        GameObject& s = w.CreateObject("Stage" + std::to_string(i), &t.transform());
        s.transform().SetPosition({5.0f * static_cast<float>(i), 0, 0});
        controller.stages.push_back(&s.AddComponent<game::ExampleStage>());
      }
      t.SetActive(true);
      // When it starts, this handler loads the stage index from the store, and it saves on a focus
      // loss.
      w.CreateObject("Saver").AddComponent<game::SaveLoadHandler>();
    }
    GameObject& d = w.CreateObject("Debugger");
    // Inactive while its buttons, window and dial are wired, for the same reason as the tutorial:
    // the panel must find them set when it wakes.
    d.SetActive(false);
    debugger = &d.AddComponent<game::Debugger>();
    debugger->button = &Button(d, "Corner");
    GameObject& win = w.CreateObject("Window", &d.transform());
    debugger->window = &win.AddComponent<engine::ModalWindow>();
    dial = &w.CreateObject("Speed", &win.transform()).AddComponent<engine::RadialSlider>();
    dial->maxValue = 200;
    // 100 on the dial is normal speed, so the range up to 200 allows double speed. Both values are
    // set directly, which puts the dial at rest on 100 before the panel wakes.
    dial->currentValue = dial->displayedValue = 100;
    debugger->timeScaler = dial;
    debugger->resetTimescaleBtn = &Button(win, "ResetSpeed");
    debugger->clearDataBtn = &Button(win, "ClearData");
    debugger->clearTutorialBtn = &Button(win, "EndTutorial");
    debugger->resetSceneBtn = &Button(win, "Reload");
    d.SetActive(true);
    // Lets the start hooks run, and with them the loading of a saved tutorial stage, so tests can
    // check the result right after Build.
    tw->Step();
  }
  bool Open() const { return debugger->window->isOpen(); }

  game::Settings* settings = nullptr;
  bool savedEnableDebugger = true;
  std::unique_ptr<testing_support::TestWorld> tw;
  // These three pointers are owned by the world in tw. They go stale when that world is replaced
  // or their object is destroyed.
  ActionProbe* probe = nullptr;
  game::Debugger* debugger = nullptr;
  engine::RadialSlider* dial = nullptr;
};

TEST_F(DebuggerTest, TheSpeedDialSetsTheTimeScaleZeroPausesAndResetGivesOne) {
  Build(false);
  struct Case {
    float dial, scale;
  };
  // The scale is the dial value over 100: 50 gives 0.5 and 200 gives 2.
  for (const Case& c : {Case{50, 0.5f}, Case{200, 2.0f}, Case{0, 0.0f}}) {
    dial->SetValue(c.dial);
    EXPECT_FLOAT_EQ(tw->world().time.timeScale, c.scale) << c.dial;
  }
  // Kept as the reference for both halves: ten frames at scale 0 must add exactly nothing, and ten
  // more after the reset must add ten fixed steps.
  const double pausedAt = tw->world().time.time;
  tw->Step(10);
  EXPECT_EQ(tw->world().time.time, pausedAt) << "a dial at 0 stops game time";
  debugger->resetTimescaleBtn->Click();
  EXPECT_EQ(tw->world().time.timeScale, 1.0f);
  EXPECT_EQ(dial->currentValue, 100.0f);
  EXPECT_EQ(dial->displayedValue, 100.0f);
  tw->Step(10);
  EXPECT_NEAR(tw->world().time.time - pausedAt, 10 * tw->world().fixedStep, 1e-6);
}

TEST_F(DebuggerTest, TheCornerButtonAndF1ToggleTheWindow) {
  game::Debugger::buttonShownThisRun = true;
  Build(false);
  debugger->button->Click();
  EXPECT_TRUE(Open());
  debugger->button->Click();
  EXPECT_FALSE(Open());
  tw->world().Service<engine::Input>().TapKey("F1");
  tw->Step(2);
  EXPECT_TRUE(Open());
  tw->world().Service<engine::Input>().TapKey("F1");
  tw->Step(2);
  EXPECT_FALSE(Open());
}

// A player's screen has no corner button; a testers' run or the setting shows it, and F1 opens the
// panel in every case.
TEST_F(DebuggerTest, TheCornerButtonShowsOnlyInATestersRunOrWithTheSetting) {
  struct Case {
    bool run, setting, shown;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
    game::Debugger::buttonShownThisRun = c.run;
    settings->showDebugButton = c.setting;
    Build(false);
    EXPECT_EQ(debugger->button->gameObject().activeSelf(), c.shown) << c.run << c.setting;
    tw->world().Service<engine::Input>().TapKey("F1");
    tw->Step(2);
    EXPECT_TRUE(Open()) << c.run << c.setting;
  }
}

// Either switch keeps the panel shut for good: its button is hidden and neither it nor F1 opens it.
TEST_F(DebuggerTest, APanelSwitchedOffNeverOpens) {
  for (int off = 0; off < 2; ++off) {
    // The first pass forbids the panel through allowedThisRun and leaves the setting on; the
    // second does the reverse. Both are set before Build, so the panel wakes with them in place.
    game::Debugger::allowedThisRun = off != 0;
    settings->enableDebugger = off == 0;
    Build(false);
    EXPECT_FALSE(debugger->button->gameObject().activeSelf()) << off;
    debugger->button->Click();
    // Calls the handler directly as well, so the result does not depend on a hidden button
    // ignoring its click.
    debugger->OnButtonClick();
    tw->world().Service<engine::Input>().TapKey("F1");
    tw->Step(2);
    EXPECT_FALSE(Open()) << off;
    EXPECT_TRUE(debugger->testActions.empty());
  }
}

TEST_F(DebuggerTest, TheSceneTestActionsAreListedAndRun) {
  Build(false);
  std::vector<std::string> labels;
  for (const auto& a : debugger->testActions) labels.push_back(a.label);
  // Fatal on failure, because the indexed reads below need these entries to exist.
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels[0], "Probe: Test");
  EXPECT_EQ(labels[1], "Probe: TestTile");
  EXPECT_EQ(labels.back(), "Settings: ClearData");
  for (const std::string& l : labels) EXPECT_EQ(l.find("Other"), std::string::npos) << l;

  // Each has a button in the window that runs it.
  std::vector<PanelButton*> buttons;
  // This also collects the window's fixed buttons, such as the reset and clear ones, so the loop
  // picks by label and the count proves that exactly one button carries it.
  debugger->window->gameObject().GetComponentsInChildren(buttons);
  int runs = 0;
  for (PanelButton* b : buttons)
    if (b->label == "Probe: TestTile") {
      b->Click();
      ++runs;
    }
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(probe->tiles, 1);
  // The index is a position in testActions, so 0 is "Probe: Test", and the last position, used
  // below, is "Settings: ClearData".
  EXPECT_TRUE(debugger->RunTestAction(0));
  EXPECT_EQ(probe->tests, 1);
  EXPECT_EQ(probe->others, 0);
  tw->store().SetInt("intmoney", 5);
  EXPECT_TRUE(debugger->RunTestAction(labels.size() - 1));
  EXPECT_EQ(tw->store().GetInt("intmoney", -1), -1);
  // The destroy lands at the end of the step. Entry 0 is still asked for by its old index, and
  // must report false rather than call into the destroyed probe.
  tw->world().Destroy(probe->gameObject());
  tw->Step();
  EXPECT_FALSE(debugger->RunTestAction(0)) << "a destroyed target is skipped";
  EXPECT_FALSE(debugger->RunTestAction(999));
}

// Problems reported before the panel starts and while it runs are lines of red text in its window,
// in the order they came, each once; a problem of something gone (an earlier scene's) is not
// listed, and a panel switched off lists nothing.
TEST_F(DebuggerTest, SetupProblemsAreListedInTheWindowEachOnce) {
  const auto lines = [this] {
    std::vector<engine::PanelText*> found;
    debugger->window->gameObject().GetComponentsInChildren(found);
    std::vector<std::string> texts;
    for (const engine::PanelText* t : found) {
      EXPECT_EQ(t->color, game::Debugger::kSetupErrorColor) << t->text;
      texts.push_back(t->text);
    }
    return texts;
  };
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "allowed" : "switched off");
    settings->enableDebugger = allowed;
    game::SetupReport::Clear();
    {
      engine::World earlier;
      engine::GameObject& gone = earlier.CreateObject("Gone");
      game::SetupReport::Problem(gone.AddComponent<ActionProbe>(), "ActionProbe", "'z' is empty", "nothing");
    }
    engine::World scratch;
    engine::GameObject& early = scratch.CreateObject("Early");
    game::SetupReport::Problem(early.AddComponent<ActionProbe>(), "ActionProbe", "'a' is empty", "nothing");
    Build(false);
    game::SetupReport::Problem(*probe, "ActionProbe", "'b' is empty", "no test");
    game::SetupReport::Problem(*probe, "ActionProbe", "'b' is empty", "no test");
    game::SetupReport::Problem(*probe, "ActionProbe", "'c' is empty", "no test");
    tw->Step();
    if (!allowed) {
      EXPECT_TRUE(lines().empty());
      EXPECT_TRUE(debugger->setupErrors.empty());
      continue;
    }
    const std::vector<std::string> expected = {"ActionProbe on 'Early': 'a' is empty; nothing",
                                               "ActionProbe on 'Probe': 'b' is empty; no test",
                                               "ActionProbe on 'Probe': 'c' is empty; no test"};
    EXPECT_EQ(lines(), expected);
    tw->Step(3);
    EXPECT_EQ(lines(), expected) << "listed once, however many frames pass";
  }
  game::SetupReport::Clear();
}

TEST_F(DebuggerTest, EndingTheTutorialSavesNothingAndAClickWithoutOneDoesNothing) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  // Written and committed before the world is built, so the handler finds it at its start. The key
  // is the type name "int" followed by "tutorial".
  store->SetInt("inttutorial", 1);
  store->Commit();
  Build(true, store.get());
  ASSERT_NE(game::TutorialController::Instance(), nullptr);
  ASSERT_EQ(game::TutorialController::Instance()->currentStageIndex, 1);
  debugger->clearTutorialBtn->Click();
  tw->Step();
  EXPECT_EQ(game::TutorialController::Instance(), nullptr);
  EXPECT_EQ(tw->world().Find("Tutorial"), nullptr);
  debugger->clearTutorialBtn->Click();  // nothing left to end
  // The focus loss makes the handler save, which is when an ended tutorial could overwrite the
  // stored stage. The default of -99 tells a missing key from a changed one.
  tw->world().PostFocus(false);
  tw->Step();
  EXPECT_EQ(store->GetInt("inttutorial", -99), 1) << "the next run resumes at the saved stage";
  // The world holds a plain pointer to the local store, so it must be gone before the store is.
  // TearDown would run too late for that.
  tw.reset();
}

// Clear data, then reload: the salon starts as a new game although the old scene's state was
// saved before the clear.
TEST_F(DebuggerTest, ClearDataThenReloadStartsANewGame) {
  tw = std::make_unique<testing_support::TestWorld>();
  engine::World& w = tw->world();
  auto& scenes = w.Service<engine::SceneManager>();
  std::string error;
  ASSERT_TRUE(scenes.LoadScene(1, &error)) << error;
  tw->Step(3);
  auto* money = game::ResourceManager::Instance();
  ASSERT_NE(money, nullptr);
  // Read from the scene rather than written as a number, so the test holds whatever sum a new game
  // starts with.
  const int fresh = money->stats.money;
  money->UpdateMoney(1234);
  w.PostFocus(false);
  tw->Step();
  // Proves that there is saved money to clear; without it the final checks could pass on an empty
  // store.
  ASSERT_EQ(tw->store().GetInt("intmoney", -1), fresh + 1234);

  GameObject& d = w.CreateObject("TestDebugger");
  d.SetActive(false);
  auto& dbg = d.AddComponent<game::Debugger>();
  dbg.clearDataBtn = &d.AddComponent<PanelButton>();
  GameObject& r = w.CreateObject("Reload", &d.transform());
  dbg.resetSceneBtn = &r.AddComponent<PanelButton>();
  d.SetActive(true);
  tw->Step();
  dbg.clearDataBtn->Click();
  dbg.resetSceneBtn->Click();
  // The reload does not happen inside the click, so a few frames are given for the scene to be
  // swapped.
  tw->Step(6);
  EXPECT_EQ(w.Find("TestDebugger"), nullptr) << "the old scene is gone";
  // Fetched again because the earlier pointer belonged to the scene that was removed.
  money = game::ResourceManager::Instance();
  ASSERT_NE(money, nullptr);
  EXPECT_EQ(money->stats.money, fresh);
  EXPECT_EQ(tw->store().GetInt("intmoney", -1), -1);
}

// A host for timed work while the dial changes the speed.
class Waiter : public engine::Component {
 public:
  bool gameTimeDone = false;
  int realSeconds = 0;
  // Waits one second of scaled time, so it stands still while the dial is at 0.
  engine::Routine GameTime() {
    co_await engine::WaitForSeconds{1};
    gameTimeDone = true;
  }
  // Never ends by itself; it adds one for each second of unscaled time.
  engine::Routine RealTime() {
    for (;;) {
      co_await engine::WaitForSecondsRealtime{1};
      ++realSeconds;
    }
  }
};

// At 0 everything timed by the game holds (tweens, game-time waits) while real-time waits go on;
// speed given back, the game picks up where it stopped. A dial whose range goes below 0, or a
// value that is no number, never runs time backwards or poisons it.
TEST_F(DebuggerTest, AtSpeedZeroGameTimeHoldsRealTimeRunsAndTheScaleIsNeverNegative) {
  Build(false);
  engine::GameObject& o = tw->world().CreateObject("Mover");
  auto& waiter = o.AddComponent<Waiter>();
  waiter.StartRoutine(waiter.GameTime());
  waiter.StartRoutine(waiter.RealTime());
  engine::Tweens::Move(o.transform(), {10, 0, 0}, 1.0f).SetEase(engine::Ease::Linear);
  // Half of the one-second tween and of the game-time wait is now used up.
  tw->Advance(0.5);
  dial->SetValue(0);
  const float x = o.transform().position().x;
  tw->Advance(3);
  EXPECT_EQ(o.transform().position().x, x) << "the tween holds";
  EXPECT_FALSE(waiter.gameTimeDone);
  // 0.5 s before the pause plus 3 s during it make 3.5 s of real time, so three whole seconds are
  // counted.
  EXPECT_EQ(waiter.realSeconds, 3);
  debugger->resetTimescaleBtn->Click();
  // Game time reaches 0.5 + 0.6 = 1.1 s, just past the one second that both the wait and the tween
  // need.
  tw->Advance(0.6);
  EXPECT_TRUE(waiter.gameTimeDone);
  EXPECT_NEAR(o.transform().position().x, 10.0f, 1e-4f);

  // Widens the range so the dial itself lets -50 through. The scale would then be -0.5, and the
  // panel has to hold it at 0.
  dial->minValue = -100;
  dial->SetValue(-50);
  EXPECT_EQ(tw->world().time.timeScale, 0.0f) << "below 0 is a pause, not time running back";
  // Moves to 1.5 first, so a rejected value can be told from a fall back to 0 or to 1.
  dial->SetValue(150);
  dial->SetValue(std::nanf(""));
  EXPECT_EQ(tw->world().time.timeScale, 1.5f) << "no number, no change";
  EXPECT_EQ(dial->currentValue, 150.0f);
}

class DebuggerReloadTest : public DebuggerTest {
 protected:
  // The salon loaded, plus a panel of its own with just the reload and clear-data buttons.
  void LoadSalon() {
    tw = std::make_unique<testing_support::TestWorld>();
    std::string error;
    ASSERT_TRUE(tw->world().Service<engine::SceneManager>().LoadScene(1, &error)) << error;
    // The scene must be in before the panel is added. The panel's object then belongs to that
    // scene and vanishes on a reload, which the tests use as the sign that the swap is done.
    tw->Step(3);
    AddPanel();
  }
  void AddPanel() {
    engine::World& w = tw->world();
    GameObject& d = w.CreateObject("TestDebugger");
    d.SetActive(false);
    panel = &d.AddComponent<game::Debugger>();
    panel->clearDataBtn = &d.AddComponent<PanelButton>();
    panel->resetSceneBtn = &w.CreateObject("Reload", &d.transform()).AddComponent<PanelButton>();
    d.SetActive(true);
    tw->Step();
  }
  // Reads the running total for an event name, with 0 for one that was never reported. Totals
  // carry over a reload, so the tests expect the sum of both scenes.
  int Count(const std::string& name) const {
    const auto& counts = tw->world().Service<engine::AnalyticsService>().counts();
    auto it = counts.find(name);
    return it == counts.end() ? 0 : it->second;
  }
  game::Debugger* panel = nullptr;
};

// The reporter of the first scene lives on; the reloaded scene's own copy stands aside, and the
// scene's designer calls (the tutorial's first stage) must still be reported.
TEST_F(DebuggerReloadTest, AfterAReloadTheScenesAnalyticsCallsAreStillReported) {
  LoadSalon();
  ASSERT_EQ(Count("Tutorial: Customer"), 1) << "the first stage reports itself";
  panel->resetSceneBtn->Click();
  tw->Step(8);
  ASSERT_EQ(tw->world().Find("TestDebugger"), nullptr) << "reloaded";
  EXPECT_EQ(Count("Tutorial: Customer"), 2) << "the reloaded tutorial's first stage";
  EXPECT_EQ(Count("publisher.TutorialStepStarted"), 2);
  EXPECT_EQ(Count("publisher.GameplayStarted"), 1) << "gameplay starts once per run";
}

// Testers press twice (clear data and reload, then both again before the swap): one new scene.
TEST_F(DebuggerReloadTest, ClearDataAndReloadPressedTwiceLoadsTheSceneOnce) {
  LoadSalon();
  for (int press = 0; press < 2; ++press) {
    panel->clearDataBtn->Click();
    panel->resetSceneBtn->Click();
    // One frame separates the two presses. The swap must take longer than that, since the second
    // press still uses the first scene's panel.
    tw->Step();
  }
  // Stops at the swap or after ten frames, so a reload that never comes fails the next check
  // instead of hanging.
  for (int i = 0; i < 10 && tw->world().Find("TestDebugger"); ++i) tw->Step();
  ASSERT_EQ(tw->world().Find("TestDebugger"), nullptr) << "reloaded";
  // A Ref empties when its object is destroyed, so it shows whether a second load replaced this
  // tutorial; a new lookup by name would find the replacement and miss it.
  engine::Ref<GameObject> tutorial = tw->world().Find("Tutorial");
  ASSERT_TRUE(tutorial.Get()) << "the reloaded scene is in";
  tw->Step(10);
  EXPECT_TRUE(tutorial.Get()) << "and it is not replaced again by the second press";
  // One report from the first scene and one from the reloaded one; a further load would make it 3.
  EXPECT_EQ(Count("Tutorial: Customer"), 2) << "the first stage reported once per scene";
  EXPECT_EQ(tw->store().GetInt("inttutorial", -99), -99) << "nothing saved";
}

// What was played since the last save survives the panel's reload: the swap saves the scene it
// replaces (a balance earned in the last seconds used to go with it, and the quit saved that).
TEST_F(DebuggerReloadTest, AReloadKeepsWhatWasPlayedSinceTheLastSave) {
  LoadSalon();
  tw->Advance(2);
  game::ResourceManager::Instance()->UpdateMoney(405);
  const int balance = game::ResourceManager::Instance()->stats.money;
  panel->resetSceneBtn->Click();
  for (int i = 0; i < 10 && tw->world().Find("TestDebugger"); ++i) tw->Step();
  ASSERT_EQ(tw->world().Find("TestDebugger"), nullptr) << "reloaded";
  tw->Step(3);
  ASSERT_NE(game::ResourceManager::Instance(), nullptr);
  EXPECT_EQ(game::ResourceManager::Instance()->stats.money, balance);
}

// Clearing is whole: the quit that follows (its focus loss) writes nothing of the old game back,
// neither the balance nor the tutorial nor the levels.
TEST_F(DebuggerReloadTest, ClearDataThenQuitLeavesTheStoreEmpty) {
  LoadSalon();
  tw->Advance(12);  // an autosave's worth of play first
  ASSERT_TRUE(tw->store().HasKey("intmoney"));
  panel->clearDataBtn->Click();
  tw->Advance(12);
  tw->world().PostFocus(false);
  tw->world().RequestQuit();
  tw->Step();
  for (const char* key : {"intmoney", "inttutorial", "inttaskIndex", "stringsavedAt"})
    EXPECT_FALSE(tw->store().HasKey(key)) << key << " came back";
  EXPECT_FALSE(tw->store().hasPendingChanges());
}

// The salon's panel opens the test drive and the drive's panel comes back; a button whose index
// is outside the build list leaves the scene as it is.
TEST_F(DebuggerTest, TheSceneButtonsGoToTheTestDriveAndBackAndABadIndexStays) {
  tw = std::make_unique<testing_support::TestWorld>();
  engine::World& w = tw->world();
  std::string error;
  ASSERT_TRUE(w.Service<engine::SceneManager>().LoadScene(1, &error)) << error;
  tw->Step(2);
  struct Hop {
    const char* button;
    const char* arrives;
    const char* landmark;
  };
  // The order matters: the first button is in the salon's panel, and the second is looked up in
  // the scene that the first one opened.
  for (const Hop& hop : {Hop{"Debugger/Window/TestDrive", "vehicle", "Car"},
                         Hop{"Debugger/Window/Salon", "salon", "Salon/WashChair"}}) {
    GameObject* b = w.Find(hop.button);
    ASSERT_NE(b, nullptr) << hop.button;
    ASSERT_NE(b->GetComponent<PanelButton>(), nullptr) << hop.button;
    b->GetComponent<PanelButton>()->Click();
    tw->Step(6);
    EXPECT_EQ(w.sceneName, hop.arrives) << "after " << hop.button;
    EXPECT_NE(w.Find(hop.landmark), nullptr) << hop.arrives << " has no " << hop.landmark;
  }

  for (int index : {-1, 99}) {
    auto* dbg = w.Find("Debugger")->GetComponent<game::Debugger>();
    ASSERT_NE(dbg, nullptr);
    // Overrides the index just before the click, with one value below the build list and one above
    // it.
    dbg->loadSceneIndex = index;
    w.Find("Debugger/Window/TestDrive")->GetComponent<PanelButton>()->Click();
    tw->Step(6);
    EXPECT_EQ(w.sceneName, "salon") << "index " << index;
    // The name alone would also match a salon that was loaded again, so the same component pointer
    // is what shows that the scene stayed.
    EXPECT_EQ(w.Find("Debugger")->GetComponent<game::Debugger>(), dbg)
        << "index " << index << " reloaded the scene";
  }
}

}  // namespace

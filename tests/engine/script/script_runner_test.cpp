// A script played into a headless world: each step in its frame, through the same paths as a
// player's input and the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/script/script_runner.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/engine/script/script_probe.hpp"
#include "tests/engine/storage/storage_test_support.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;
using script_test::ScriptProbe;

// Root (at x = 10) / Probe with a ScriptProbe. Frame 1 is scene time 0; at the fixed step of
// 1/80 s a step at `at` runs in frame at * 80 + 1.
class ScriptRunnerTest : public testing::Test {
 protected:
  // Registration comes before the probe is created and before a script runs, because the steps
  // name the component and its fields by string.
  void SetUp() override {
    script_test::RegisterProbe();
    runner = &world.Service<engine::ScriptRunner>();
    input = &world.Service<engine::Input>();
    engine::GameObject& root = world.CreateObject("Root");
    // Root sits away from the origin so that a child's world and local positions differ; a mix-up
    // of the two would go unnoticed with Root at zero.
    root.transform().SetPosition({10, 0, 0});
    // Probe is a child of Root and takes no position of its own, so its world position starts out
    // as Root's, (10, 0, 0).
    probe = &world.CreateObject("Probe", &root.transform()).AddComponent<ScriptProbe>();
  }

  // The name "s.json" is what error messages start with. A failed ASSERT leaves just this helper,
  // not the calling test, so after a parse error the test goes on with no script set.
  void Play(const std::string& steps) {
    engine::Script script;
    std::string error;
    ASSERT_TRUE(engine::ParseScript(steps, "s.json", script, &error)) << error;
    runner->SetScript(std::move(script));
  }
  // Runs frames until the world has run `frame` frames in all.
  void StepTo(int frame) {
    while (world.time.frameCount < static_cast<uint64_t>(frame)) world.Step();
  }
  // Runs until the quit is delivered (or gives up); returns the frames run.
  int RunToQuit() {
    while (!world.quitRequested() && world.time.frameCount < 1000) world.Step();
    // If the quit does not come, the loop above stops at frame 1000 and that count is returned, so
    // a script that fails to quit shows up as a wrong number instead of a hang.
    return static_cast<int>(world.time.frameCount);
  }

  // The pointers below refer to things reached through this world and are filled in by SetUp; they
  // are good for as long as it lives.
  engine::World world;
  engine::ScriptRunner* runner = nullptr;
  engine::Input* input = nullptr;
  ScriptProbe* probe = nullptr;
};

// The steps fall in frames 0.5 * 80 + 1 = 41 and 1.0 * 80 + 1 = 81, so frames 40 and 80 are the
// last ones before each change.
TEST_F(ScriptRunnerTest, JoystickValueHoldsFromItsStepUntilTheNext) {
  Play(R"([{"at": 0.5, "joystick": [0.5, -1]}, {"at": 1.0, "joystick": [0, 0]}])");
  StepTo(40);
  // Before the first step there is no scripted value at all, which differs from a scripted stick
  // at rest.
  EXPECT_FALSE(input->scriptedJoystick().has_value());
  StepTo(41);
  ASSERT_TRUE(input->scriptedJoystick().has_value());
  EXPECT_EQ(*input->scriptedJoystick(), Vec2(0.5f, -1.0f));
  StepTo(80);
  EXPECT_EQ(*input->scriptedJoystick(), Vec2(0.5f, -1.0f));
  StepTo(81);
  // A step of [0, 0] leaves a value of zero in place; it does not clear the optional.
  EXPECT_EQ(*input->scriptedJoystick(), Vec2(0.0f, 0.0f));
}

// 0.25 * 80 + 1 = 21 is the frame of the press. The script has no release step: the runner lets go
// in frame 22 by itself, and KeyUp is true for that one frame. The lower-case "u" in the step is
// the same key as "U" in the queries.
TEST_F(ScriptRunnerTest, KeyGoesDownInItsFrameAndUpInTheNext) {
  Play(R"([{"at": 0.25, "key": "u"}])");
  StepTo(20);
  EXPECT_FALSE(input->KeyHeld("U"));
  EXPECT_FALSE(input->KeyDown("U"));
  StepTo(21);
  EXPECT_TRUE(input->KeyDown("U"));
  EXPECT_TRUE(input->KeyHeld("U"));
  StepTo(22);
  EXPECT_FALSE(input->KeyDown("U"));
  EXPECT_FALSE(input->KeyHeld("U"));
  EXPECT_TRUE(input->KeyUp("U"));
  StepTo(23);
  EXPECT_FALSE(input->KeyUp("U"));
}

// The press lands in frame 0.1 * 80 + 1 = 9 and the release in 0.2 * 80 + 1 = 17.
TEST_F(ScriptRunnerTest, PointerPressAndReleaseAtTheirPositions) {
  Play(R"([{"at": 0.1, "pointer": "press", "position": [100, 200]},
           {"at": 0.2, "pointer": "release", "position": [110, 210]}])");
  StepTo(8);
  EXPECT_FALSE(input->pointerHeld());
  StepTo(9);
  EXPECT_TRUE(input->pointerPressed());
  EXPECT_TRUE(input->pointerHeld());
  EXPECT_EQ(input->pointerPosition(), Vec2(100, 200));
  // One frame later the press itself is over, while the held state lasts until the release step.
  StepTo(10);
  EXPECT_FALSE(input->pointerPressed());
  EXPECT_TRUE(input->pointerHeld());
  StepTo(17);
  // The release, the end of the hold and the new position show in the same frame, so code that
  // reacts to the release sees where it happened.
  EXPECT_TRUE(input->pointerReleased());
  EXPECT_FALSE(input->pointerHeld());
  EXPECT_EQ(input->pointerPosition(), Vec2(110, 210));
}

// Steps with equal times run in the order they are listed: at 0.1 the count goes 0, 1 (Bump), 6
// (Add 5), and the read after them sees 6. The times 0, 0.1, 0.2 and 0.3 fall in frames 1, 9, 17
// and 25.
TEST_F(ScriptRunnerTest, InvokeSetAndReadGoThroughTheRegistry) {
  Play(R"([{"at": 0, "read": "Root/Probe:ScriptProbe.count"},
           {"at": 0.1, "invoke": "Root/Probe:ScriptProbe", "call": "Bump"},
           {"at": 0.1, "invoke": "Root/Probe:ScriptProbe", "call": "Add", "arg": 5},
           {"at": 0.1, "read": "Root/Probe:ScriptProbe.count"},
           {"at": 0.2, "set": "Root/Probe:ScriptProbe.label", "value": "washed"},
           {"at": 0.2, "set": "Root/Probe:ScriptProbe.stats.level", "value": 4},
           {"at": 0.2, "set": "Root/Probe:ScriptProbe.buddy", "value": "Root"},
           {"at": 0.2, "read": "Root/Probe:ScriptProbe.stats"},
           {"at": 0.2, "read": "Root/Probe:ScriptProbe.buddy"},
           {"at": 0.3, "read": "Root/Probe.active"}])");
  // Frame 24 is the last one before the final read, which leaves room to deactivate the object
  // first.
  StepTo(24);
  EXPECT_EQ(probe->count, 6);
  EXPECT_EQ(probe->label, "washed");
  EXPECT_EQ(probe->stats.level, 4);
  EXPECT_EQ(probe->stats.scale, 1.0f) << "setting one nested field keeps the others";
  // The step gave the reference as a path, and it has been resolved to the live object; the later
  // read turns it back into the path "Root".
  EXPECT_EQ(probe->buddy.Get(), world.Find("Root"));
  probe->gameObject().SetActive(false);  // reads find inactive objects too
  StepTo(25);
  EXPECT_TRUE(runner->lastError().empty()) << runner->lastError();
  EXPECT_TRUE(runner->finished());

  struct Expected {
    double at;
    std::string path;
    nlohmann::json value;
  };
  // The order here is the order in which the read steps ran. A null stands for the unset asset
  // reference inside the record.
  const std::vector<Expected> expected{
      {0, "Root/Probe:ScriptProbe.count", 0},
      {0.1, "Root/Probe:ScriptProbe.count", 6},
      {0.2, "Root/Probe:ScriptProbe.stats", {{"level", 4}, {"scale", 1.0}, {"look", nullptr}}},
      {0.2, "Root/Probe:ScriptProbe.buddy", "Root"},
      {0.3, "Root/Probe.active", false},
  };
  // The loop below indexes reads() by the expected positions, so a shorter list must stop the test
  // here.
  ASSERT_EQ(runner->reads().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // The times are compared exactly: a read reports the time written in its step, not a clock
    // summed up from frame lengths.
    EXPECT_EQ(runner->reads()[i].at, expected[i].at) << i;
    EXPECT_EQ(runner->reads()[i].path, expected[i].path) << i;
    EXPECT_EQ(runner->reads()[i].value, expected[i].value) << i;
  }
}

// The step's position is in world space. With Root at x = 10, placing Probe at x = 1 gives a local
// x of 1 - 10 = -9, while y and z are unchanged because Root has none.
TEST_F(ScriptRunnerTest, PlaceMovesTheObjectInWorldSpace) {
  Play(R"([{"at": 0, "read": "Root/Probe.position"},
           {"at": 0.1, "place": "Root/Probe", "position": [1, 2, 3]},
           {"at": 0.1, "read": "Root/Probe.position"}])");
  StepTo(9);
  EXPECT_EQ(probe->transform().position(), Vec3(1, 2, 3));
  EXPECT_EQ(probe->transform().localPosition(), Vec3(-9, 2, 3));
  ASSERT_EQ(runner->reads().size(), 2u);
  // The read at time 0 ran in frame 1, before the move, and the recorded value is not touched by
  // it.
  EXPECT_EQ(runner->reads()[0].value, nlohmann::json::array({10.0, 0.0, 0.0}));
  EXPECT_EQ(runner->reads()[1].value, nlohmann::json::array({1.0, 2.0, 3.0}));
}

// The number after "@" in the log is the frame of the event, so the strings check the delivery
// frame (9 and 17) as well as the order.
TEST_F(ScriptRunnerTest, FocusChangesReachTheComponentsInTheirFrames) {
  Play(R"([{"at": 0.1, "focus": false}, {"at": 0.2, "focus": true}])");
  StepTo(9);
  EXPECT_FALSE(world.hasFocus());
  StepTo(17);
  EXPECT_TRUE(world.hasFocus());
  EXPECT_EQ(probe->events, (std::vector<std::string>{"focus:false@9", "focus:true@17"}));
}

// The key step has the same time as the quit but is listed after it, so it must not run although
// its frame, 9, is the one that ends the run. The focus step at 0.5 is dropped too, and the runner
// still counts as finished without an error.
TEST_F(ScriptRunnerTest, QuitLosesFocusFirstAndEndsTheRunWithItsFrame) {
  Play(R"([{"at": 0.1, "quit": true}, {"at": 0.1, "key": "Q"}, {"at": 0.5, "focus": true}])");
  EXPECT_EQ(RunToQuit(), 9);
  EXPECT_EQ(probe->events, (std::vector<std::string>{"focus:false@9", "quit@9"}));
  EXPECT_FALSE(input->KeyDown("Q")) << "no step runs after the quit";
  EXPECT_TRUE(runner->finished());
  EXPECT_TRUE(runner->lastError().empty());
}

// Steps are numbered from zero: the key step put in front is step 0, so the failing one is step 1.
// The numeric cases guard against silent narrowing: 4294967296 is 2^32 and would become 0 in a
// 32-bit int, and 1e39 is beyond the largest float, about 3.4e38.
TEST_F(ScriptRunnerTest, AStepNamingWhatIsNotThereStopsTheRunWithAMessageNamingIt) {
  // A case is one JSON step and the full message it must produce; the step is spliced into a
  // script below.
  struct Case {
    std::string step;
    std::string error;
  } cases[] = {
      {R"({"at": 0.1, "invoke": "Root/Nope:ScriptProbe", "call": "Bump"})",
       "s.json: step 1: no object 'Root/Nope'"},
      {R"({"at": 0.1, "place": "Ghost", "position": [0, 0, 0]})", "s.json: step 1: no object 'Ghost'"},
      {R"({"at": 0.1, "read": "Ghost.active"})", "s.json: step 1: no object 'Ghost'"},
      {R"({"at": 0.1, "read": "Root:ScriptProbe.count"})",
       "s.json: step 1: object 'Root' has no component ScriptProbe"},
      {R"({"at": 0.1, "read": "Root/Probe:ScriptProbe.stats.nope"})",
       "s.json: step 1: ScriptProbe has no field 'stats.nope'"},
      {R"({"at": 0.1, "set": "Root/Probe:ScriptProbe.count", "value": "many"})",
       "s.json: step 1: Root/Probe:ScriptProbe.count: at /value: expected an integer, got a string"},
      {R"({"at": 0.1, "set": "Root/Probe:ScriptProbe.buddy", "value": "Nowhere"})",
       "s.json: step 1: Root/Probe:ScriptProbe.buddy: at /value: reference 'Nowhere' resolves to no object"},
      {R"({"at": 0.1, "set": "Root/Probe:ScriptProbe.count", "value": 4294967296})",
       "s.json: step 1: Root/Probe:ScriptProbe.count: at /value: expected an integer from -2147483648 to "
       "2147483647, got 4294967296"},
      {R"({"at": 0.1, "set": "Root/Probe:ScriptProbe.stats.scale", "value": 1e39})",
       "s.json: step 1: Root/Probe:ScriptProbe.stats.scale: at /value/scale: the number 1e+39 is out of "
       "range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // Each case gets its own world, since a failing step ends the run and the frame count and
    // event log must start from zero. The fixture's world is not used here.
    engine::World w;
    auto& r = w.Service<engine::ScriptRunner>();
    engine::GameObject& root = w.CreateObject("Root");
    auto& p = w.CreateObject("Probe", &root.transform()).AddComponent<ScriptProbe>();
    engine::Script script;
    std::string error;
    // The case sits between a step that succeeds in frame 1 and a focus step due in frame 17, so a
    // run that carried on after the failure would add to the events.
    ASSERT_TRUE(
        engine::ParseScript(R"([{"at": 0, "key": "A"}, )" + c.step + R"(, {"at": 0.2, "focus": false}])",
                            "s.json", script, &error))
        << error;
    r.SetScript(std::move(script));
    // Capturing starts after parsing and setup, so the count below covers just the run.
    storage_test::LogCapture log;
    while (!w.quitRequested() && w.time.frameCount < 100) w.Step();
    EXPECT_EQ(w.time.frameCount, 9u) << "the run ends with the failing step's frame";
    EXPECT_EQ(r.lastError(), c.error);
    ASSERT_EQ(log.Count(spdlog::level::err), 1u) << "logged once, as it stops the script";
    // Lines of other levels may be in the log, so the error is searched for instead of being taken
    // from a fixed position.
    for (const storage_test::LogLine& line : log.Lines()) {
      if (line.level == spdlog::level::err) {
        EXPECT_EQ(line.text, c.error);
      }
    }
    // The run ends as a closed window ends it: the focus loss (where the game saves) comes first,
    // and the script's own later focus step never runs.
    EXPECT_EQ(p.events, (std::vector<std::string>{"focus:false@9", "quit@9"})) << "no later step runs";
  }
}

// Asset fields take resource paths in steps as they do in scene files; a record holding one is
// written back whole when one of its fields is set.
TEST_F(ScriptRunnerTest, SetResolvesAssetReferencesAsSceneFilesDo) {
  // mkdtemp writes the unique suffix into this buffer, so it has to be a writable array and not a
  // pointer to a literal.
  char folderName[] = "/tmp/salon-script-assets-XXXXXX";
  ASSERT_NE(mkdtemp(folderName), nullptr);
  const std::filesystem::path folder(folderName);
  std::filesystem::create_directories(folder / "Resources" / "Looks");
  // The temporary stream closes at the end of this statement, which puts the file on disk before
  // Load reads it.
  std::ofstream(folder / "Resources" / "Looks" / "Dark.json") << R"({"type": "ScriptProbeLook", "shade": 3})";
  // The root belongs to the whole process, not to this world, so it is kept here and put back at
  // the end for the tests that follow.
  const std::string oldRoot = engine::AssetDatabase::Root();
  engine::AssetDatabase::SetRoot(folder.string());
  // Resource paths leave out the "Resources" folder and the ".json" ending.
  auto* dark = engine::AssetDatabase::Load<script_test::ProbeLook>("Looks/Dark");
  ASSERT_NE(dark, nullptr);
  // The record holds an asset before the script touches its level, so a write-back that lost the
  // reference would be noticed.
  probe->stats.look = dark;
  Play(R"([{"at": 0.1, "set": "Root/Probe:ScriptProbe.stats.level", "value": 7},
           {"at": 0.1, "set": "Root/Probe:ScriptProbe.look", "value": "Looks/Dark"},
           {"at": 0.2, "set": "Root/Probe:ScriptProbe.look", "value": "Looks/Missing"}])");
  StepTo(9);
  EXPECT_TRUE(runner->lastError().empty()) << runner->lastError();
  EXPECT_EQ(probe->stats.level, 7);
  EXPECT_EQ(probe->stats.look.Get(), dark) << "the record's asset survives the write-back";
  // The same pointer is expected, so the step must find the asset that is already loaded and not
  // make a second copy.
  EXPECT_EQ(probe->look.Get(), dark);
  StepTo(17);
  // The third step has index 2. It runs in frame 17, after both steps of frame 9 took effect.
  EXPECT_EQ(runner->lastError(),
            "s.json: step 2: Root/Probe:ScriptProbe.look: at /value: asset 'Looks/Missing' does not exist");
  // The assets are dropped while the root still names this folder; then the root is put back and
  // the folder deleted.
  engine::AssetDatabase::UnloadAll();
  engine::AssetDatabase::SetRoot(oldRoot);
  std::filesystem::remove_all(folder);
}

TEST_F(ScriptRunnerTest, TimeCountsFromTheFirstFrameOfTheChosenScene) {
  bool sceneActive = false;
  // The lambda holds sceneActive by reference, so changing the variable below is what starts the
  // clock. It must not be called after this test body ends.
  runner->SetClockStart([&](const engine::World&) { return sceneActive; });
  Play(R"([{"at": 0, "key": "A"}, {"at": 0.1, "key": "B"}])");
  // Five frames pass without scene time moving, so the step at 0 stays waiting and is not skipped.
  for (int i = 0; i < 5; ++i) {
    world.Step();
    EXPECT_FALSE(input->KeyDown("A"));
  }
  EXPECT_FALSE(runner->clockStarted());
  EXPECT_EQ(runner->sceneTime(), 0.0);
  // The next frame, 6, becomes scene time 0 and runs the first step. The second is due 0.1 * 80 =
  // 8 frames later, in frame 14, so frame 13 must not show it yet.
  sceneActive = true;
  StepTo(6);
  EXPECT_TRUE(runner->clockStarted());
  EXPECT_TRUE(input->KeyDown("A"));
  StepTo(13);
  EXPECT_FALSE(input->KeyDown("B"));
  StepTo(14);
  EXPECT_TRUE(input->KeyDown("B"));
  // The tolerance allows for rounding in the clock's sum of frame times.
  EXPECT_NEAR(runner->sceneTime(), 0.1, 1e-6);
}

// Whatever code touches the input services first (the UI system makes Input itself), a key the
// script presses at 0 reads as down in the first frame, not one frame late.
TEST(ScriptRunnerOrder, AScriptedKeyIsReadInItsOwnFrameWhicheverServiceWasMadeFirst) {
  using Make = void (*)(engine::World&);
  // Asking for a service creates it, so calling these in a given order fixes the order of
  // creation. The lambdas capture nothing, which lets them convert to plain function pointers.
  const std::array<Make, 3> makers = {[](engine::World& w) { w.Service<engine::ScriptRunner>(); },
                                      [](engine::World& w) { w.Service<engine::Input>(); },
                                      [](engine::World& w) { w.Service<engine::UiSystem>(); }};
  // The order must start out sorted: next_permutation returns false when it wraps around to the
  // sorted order, so the loop covers 3! = 6 orders.
  std::array<int, 3> order = {0, 1, 2};
  do {
    engine::World world;
    for (int i : order) makers[i](world);
    engine::Script script;
    std::string error;
    ASSERT_TRUE(engine::ParseScript(R"([{"at": 0, "key": "k"}])", "s.json", script, &error)) << error;
    world.Service<engine::ScriptRunner>().SetScript(std::move(script));
    world.Step();
    // One frame has run, so a key passed on too late would not be down yet.
    EXPECT_TRUE(world.Service<engine::Input>().KeyDown("K"))
        << "made in order " << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace

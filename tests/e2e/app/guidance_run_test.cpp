// The salon through the real executable, twice on one data folder: a first run that follows the
// tutorial to its end, and a second that finds it done.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/app/salon_process.hpp"
#include "tests/e2e/app/salon_scene.hpp"
#include "tests/support/test_world.hpp"

namespace {

using e2e::Json;

// Runs the executable on JSON scripts of timed steps and asserts on the JSON report each run
// writes. A script's "read" steps come back in the report's "reads" list, where ReadAt finds them
// by time and path, so an assertion must use the same time and path as the script. The fixture's
// folder lasts for one whole test, so two calls of Run in a test share the saved game.
Json ReadJson(const std::string& file) {
  std::ifstream in(file);
  // A missing report becomes null and a malformed one a discarded value; neither is an object, so
  // the tests' is_object() assertions stop them.
  if (!in) return nullptr;
  return Json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// The value of the read of `path` at `at`, or null.
Json ReadAt(const Json& report, double at, const std::string& path) {
  // The report is const, so "reads" has to exist: indexing cannot add it. Times are compared
  // exactly, but as numbers, so 4 also matches 4.0.
  for (const Json& r : report["reads"])
    if (r["at"] == at && r["path"] == path) return r.value("value", Json());
  // Null equals neither true, false nor a number, so a lost read cannot pass for a panel that is
  // off.
  return nullptr;
}

// A new game played through its tutorial. The guide holds the player only for its first shot;
// then the player walks while it talks, picks up a customer that is not the first one in the
// scene, seats it, collects the stack, then the pile (the arrow's next money), and builds the
// site the arrow points at once the balance covers it.
constexpr const char* kPlayTheTutorial = R"([
  {"at": 0.5, "read": "Tutorial:TutorialController.currentStageIndex"},
  {"at": 0.5, "read": "QuestCanvas/QuestPanel.active"},
  {"at": 1.0, "read": "Player:PlayerMovementManager.currentMovementState"},
  {"at": 2.0, "read": "Player:PlayerMovementManager.currentMovementState"},
  {"at": 2.0, "read": "Player.position"},
  {"at": 2.0, "joystick": [-1, 0]},
  {"at": 3.0, "joystick": [0, 0]},
  {"at": 3.0, "read": "Player.position"},
  {"at": 3.0, "read": "GuideCanvas/SpeechBox.active"},
  {"at": 3.5, "place": "Player", "position": [-9, 0, -2]},
  {"at": 4.5, "read": "Tutorial:TutorialController.currentStageIndex"},
  {"at": 4.5, "read": "Tutorial:GuideArrowRenderer.target"},
  {"at": 4.5, "read": "Tutorial/Stage0/Marker.active"},
  {"at": 4.5, "read": "Tutorial/Stage1/Marker.position"},
  {"at": 5.0, "place": "Player", "position": [-6, 0, 4.3]},
  {"at": 7.0, "read": "Tutorial:TutorialController.currentStageIndex"},
  {"at": 7.0, "read": "Tutorial:GuideArrowRenderer.target"},
  {"at": 7.0, "read": "Tutorial/Stage1/Marker.active"},
  {"at": 9.0, "place": "Player", "position": [-3, 0, 1]},
  {"at": 10.0, "read": "Tutorial:TutorialController.currentStageIndex"},
  {"at": 10.0, "read": "Tutorial:GuideArrowRenderer.target"},
  {"at": 10.1, "place": "Player", "position": [3, 0, 1]},
  {"at": 12.0, "read": "Tutorial:GuideArrowRenderer.target"},
  {"at": 12.1, "place": "Player", "position": [0, 0, 6]},
  {"at": 22, "quit": true}
])";

constexpr const char* kLookAround = R"([
  {"at": 0.5, "read": "QuestCanvas/QuestPanel.active"},
  {"at": 0.5, "read": "Debugger/Toggle.active"},
  {"at": 4, "read": "GuideCanvas/SpeechBox.active"},
  {"at": 5, "quit": true}
])";

class GuidanceRun : public testing::Test {
 protected:
  // The unnamed stream closes at the end of its statement, so the text is written out before the
  // path reaches a command line.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder.File(name)) << text;
    return folder.File(name);
  }
  // `extra` is glued directly to the report's path, so it has to begin with a space, as "
  // --no-debug-panel" does.
  Json Run(const std::string& script, const std::string& extra = "") {
    // A new number for each run, so a second run that writes nothing gives null instead of the
    // first run's report.
    const std::string report = folder.File("report-" + std::to_string(++runs) + ".json");
    const e2e::RunResult r =
        e2e::Salon("--headless --scene salon --data-dir " + folder.path() + " --script " +
                   Write("script.json", script) + " --report " + report + extra);
    EXPECT_EQ(r.status, 0) << r.output;
    return ReadJson(report);
  }
  testing_support::TempFolder folder;
  int runs = 0;
};

// The value as a flat point (x, z), or a far-away one when it is not a point.
std::pair<double, double> Flat(const Json& v) {
  if (!v.is_array() || v.size() != 3) return {1e9, 1e9};
  return {v[0].get<double>(), v[2].get<double>()};
}
bool At(const Json& v, double x, double z) {
  const auto [vx, vz] = Flat(v);
  return std::abs(vx - x) < 0.01 && std::abs(vz - z) < 0.01;
}

TEST_F(GuidanceRun, TheTutorialPlayedThroughIsGoneInTheNextRun) {
  const Json first = Run(kPlayTheTutorial);
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(ReadAt(first, 0.5, "Tutorial:TutorialController.currentStageIndex"), 0);
  EXPECT_EQ(ReadAt(first, 0.5, "QuestCanvas/QuestPanel.active"), true) << "the first stage starts a quest";
  EXPECT_EQ(ReadAt(first, 1.0, "Player:PlayerMovementManager.currentMovementState"),
            "Player:PlayerNavmeshMovement")
      << "held while the camera shows the customers";
  EXPECT_EQ(ReadAt(first, 2.0, "Player:PlayerMovementManager.currentMovementState"), "Player:PlayerMovements")
      << "free again while the guide walks and talks";
  const Json before = ReadAt(first, 2.0, "Player.position"), after = ReadAt(first, 3.0, "Player.position");
  ASSERT_TRUE(before.is_array() && after.is_array());
  EXPECT_LT(after[0].get<double>(), before[0].get<double>() - 2) << "the joystick walks the player left";
  EXPECT_EQ(ReadAt(first, 3.0, "GuideCanvas/SpeechBox.active"), true) << "the guide talks meanwhile";

  EXPECT_EQ(ReadAt(first, 4.5, "Tutorial:TutorialController.currentStageIndex"), 1) << "any customer will do";
  EXPECT_TRUE(At(ReadAt(first, 4.5, "Tutorial:GuideArrowRenderer.target"), -6, 4.5))
      << "carrying: the chair's mat";
  EXPECT_EQ(ReadAt(first, 4.5, "Tutorial/Stage0/Marker.active"), false)
      << "the first ring went with its stage";
  EXPECT_TRUE(At(ReadAt(first, 4.5, "Tutorial/Stage1/Marker.position"), -6, 4.5)) << "the ring marks the mat";
  EXPECT_EQ(ReadAt(first, 7.0, "Tutorial:TutorialController.currentStageIndex"), 2);
  EXPECT_TRUE(At(ReadAt(first, 7.0, "Tutorial:GuideArrowRenderer.target"), -3, 1)) << "the money stack";
  EXPECT_EQ(ReadAt(first, 7.0, "Tutorial/Stage1/Marker.active"), false);
  EXPECT_EQ(ReadAt(first, 10.0, "Tutorial:TutorialController.currentStageIndex"), 3);
  EXPECT_TRUE(At(ReadAt(first, 10.0, "Tutorial:GuideArrowRenderer.target"), 3, 1))
      << "the site is not paid for yet: the money still waiting in the pile";
  EXPECT_TRUE(At(ReadAt(first, 12.0, "Tutorial:GuideArrowRenderer.target"), 0, 6))
      << "now the site it pays for";
  EXPECT_EQ(first["tutorialStage"], -1) << "the last stage completes by hand";
  EXPECT_EQ(first["sites"]["CutSite"]["built"], true);
  EXPECT_EQ(first["ceoTaskIndex"], 4) << "each stage released its own line";
  const Json& calls = first["analytics"];
  for (const char* name : {"GameplayStarted", "publisher.GameplayStarted", "gameAnalytics.Initialize"})
    EXPECT_EQ(calls.value(name, 0), 1) << name << " in " << calls.dump();
  for (const char* name : {"Tutorial: Customer", "Tutorial: Chair", "Tutorial: Money", "Tutorial: Site"})
    EXPECT_EQ(calls.value(name, 0), 2) << "started and completed: " << name << " in " << calls.dump();
  EXPECT_EQ(calls.value("publisher.TutorialStepStarted", 0), 4);
  EXPECT_EQ(calls.value("publisher.TutorialStepCompleted", 0), 4);

  // Every call is a whole line of the log beside the saved game.
  std::ifstream log(folder.File("analytics.ndjson"));
  int lines = 0;
  for (std::string line; std::getline(log, line); ++lines) {
    const Json j = Json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    EXPECT_TRUE(j.contains("time") && j.contains("service") && j.contains("call") && j.contains("args"))
        << line;
  }
  int counted = 0;
  for (const auto& [name, count] : calls.items()) counted += count.get<int>();
  EXPECT_EQ(lines, counted);

  const Json second = Run(kLookAround, " --no-debug-panel");
  ASSERT_TRUE(second.is_object());
  EXPECT_EQ(second["tutorialStage"], -1);
  // The tutorial's quests are over; the goal that follows them comes back with the game.
  EXPECT_EQ(ReadAt(second, 0.5, "QuestCanvas/QuestPanel.active"), true);
  EXPECT_EQ(ReadAt(second, 4, "GuideCanvas/SpeechBox.active"), false) << "no tutorial, no first talk";
  EXPECT_EQ(ReadAt(second, 0.5, "Debugger/Toggle.active"), false) << "the run asked for no panel";
  EXPECT_FALSE(second["analytics"].contains("Tutorial: Customer"));
  EXPECT_EQ(second["ceoTaskIndex"], 4);
}

// The publisher's step-started calls logged from line `from` on, by their step number.
std::vector<int> StepsStarted(const std::string& file, int from) {
  std::ifstream log(file);
  std::vector<int> steps;
  int n = 0;
  for (std::string line; std::getline(log, line); ++n) {
    if (n < from) continue;
    const Json j = Json::parse(line, nullptr, false);
    if (j.value("call", "") == "TutorialStepStarted") steps.push_back(j["args"][0].get<int>());
  }
  return steps;
}
int Lines(const std::string& file) {
  std::ifstream log(file);
  int n = 0;
  for (std::string line; std::getline(log, line);) ++n;
  return n;
}

// Quitting in the middle of the tutorial and coming back resumes the saved stage alone: its own
// quest, its own step number, and no earlier stage's entry (no "Pick up a customer" again).
TEST_F(GuidanceRun, ARestartMidTutorialResumesTheSavedStageAlone) {
  constexpr const char* kToTheMoneyStage = R"([
    {"at": 2.5, "place": "Player", "position": [-9, 0, -2]},
    {"at": 3.5, "place": "Player", "position": [-6, 0, 4.3]},
    {"at": 5.5, "read": "Tutorial:TutorialController.currentStageIndex"},
    {"at": 6, "quit": true}
  ])";
  constexpr const char* kBack = R"([
    {"at": 0.5, "read": "Tutorial:TutorialController.currentStageIndex"},
    {"at": 0.5, "read": "QuestCanvas/QuestPanel/Description:Text.text"},
    {"at": 0.5, "read": "Tutorial/Stage0/Marker.active"},
    {"at": 0.5, "read": "Tutorial/Stage2/Marker.active"},
    {"at": 4, "read": "GuideCanvas/SpeechBox.active"},
    {"at": 5, "quit": true}
  ])";
  const std::string log = folder.File("analytics.ndjson");
  const Json first = Run(kToTheMoneyStage);
  ASSERT_TRUE(first.is_object());
  ASSERT_EQ(ReadAt(first, 5.5, "Tutorial:TutorialController.currentStageIndex"), 2);
  EXPECT_EQ(first["ceoTaskIndex"], 3);
  EXPECT_EQ(StepsStarted(log, 0), (std::vector<int>{0, 1, 2}));

  for (int restart = 1; restart <= 2; ++restart) {
    SCOPED_TRACE("restart " + std::to_string(restart));
    const int from = Lines(log);
    const Json back = Run(kBack);
    ASSERT_TRUE(back.is_object());
    EXPECT_EQ(ReadAt(back, 0.5, "Tutorial:TutorialController.currentStageIndex"), 2);
    EXPECT_EQ(ReadAt(back, 0.5, "QuestCanvas/QuestPanel/Description:Text.text"), "Earn 50 money")
        << "the money stage's quest, not the first stage's";
    EXPECT_EQ(ReadAt(back, 0.5, "Tutorial/Stage0/Marker.active"), false) << "stage 0 was not entered";
    EXPECT_EQ(ReadAt(back, 0.5, "Tutorial/Stage2/Marker.active"), true);
    EXPECT_EQ(ReadAt(back, 4, "GuideCanvas/SpeechBox.active"), false)
        << "the money stage's line was said before";
    EXPECT_EQ(StepsStarted(log, from), (std::vector<int>{2})) << "one step started, under the stage's number";
    EXPECT_FALSE(back["analytics"].contains("Tutorial: Customer"));
    EXPECT_EQ(back["analytics"].value("Tutorial: Money", 0), 1);
    EXPECT_EQ(back["tutorialStage"], 2);
    EXPECT_EQ(back["ceoTaskIndex"], 3);
  }
}

// On the shipped salon: the first shot holds the player at most its length, a tap anywhere ends
// the guide's line, a tap on the guide's badge says it again, and a drag is no tap.
TEST_F(GuidanceRun, ATapSkipsTheGuidesLineAndTheBadgeSaysItAgain) {
  constexpr const char* kTaps = R"([
    {"at": 3.0, "read": "GuideCanvas/SpeechBox.active"},
    {"at": 3.1, "pointer": "press", "position": [900, 300]},
    {"at": 3.2, "pointer": "release", "position": [900, 300]},
    {"at": 3.4, "read": "GuideCanvas/SpeechBox.active"},
    {"at": 4.0, "pointer": "press", "position": [74, 620]},
    {"at": 4.1, "pointer": "release", "position": [74, 620]},
    {"at": 4.3, "read": "GuideCanvas/SpeechBox.active"},
    {"at": 4.3, "read": "GuideCanvas/SpeechBox/Text:Text.text"},
    {"at": 4.3, "read": "Player:PlayerMovementManager.currentMovementState"},
    {"at": 5.0, "pointer": "press", "position": [640, 500]},
    {"at": 5.6, "pointer": "release", "position": [500, 500]},
    {"at": 5.8, "read": "GuideCanvas/SpeechBox.active"},
    {"at": 6.0, "pointer": "press", "position": [900, 300]},
    {"at": 6.1, "pointer": "release", "position": [900, 300]},
    {"at": 6.3, "read": "GuideCanvas/SpeechBox.active"},
    {"at": 6.5, "quit": true}
  ])";
  const Json r = Run(kTaps);
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(ReadAt(r, 3.0, "GuideCanvas/SpeechBox.active"), true) << "the welcome is being said";
  EXPECT_EQ(ReadAt(r, 3.4, "GuideCanvas/SpeechBox.active"), false) << "tapped away";
  EXPECT_EQ(ReadAt(r, 4.3, "GuideCanvas/SpeechBox.active"), true) << "the badge says it again";
  EXPECT_EQ(ReadAt(r, 4.3, "GuideCanvas/SpeechBox/Text:Text.text"),
            "Welcome to your salon!\nCustomers wait over here: walk into one to pick it up.");
  EXPECT_EQ(ReadAt(r, 4.3, "Player:PlayerMovementManager.currentMovementState"), "Player:PlayerMovements");
  EXPECT_EQ(ReadAt(r, 5.8, "GuideCanvas/SpeechBox.active"), true) << "a drag is a walk, not a tap";
  EXPECT_EQ(ReadAt(r, 6.3, "GuideCanvas/SpeechBox.active"), false);
  EXPECT_EQ(r["ceoTaskIndex"], 1) << "tapping says nothing new";
}

TEST_F(GuidanceRun, TheDebugPanelButtonIsThereOnlyInATestersRun) {
  const Json player = Run(kLookAround);
  ASSERT_TRUE(player.is_object());
  EXPECT_EQ(ReadAt(player, 0.5, "Debugger/Toggle.active"), false)
      << "a player's screen has no testers' button";
  const Json tester = Run(kLookAround, " --debug");
  ASSERT_TRUE(tester.is_object());
  EXPECT_EQ(ReadAt(tester, 0.5, "Debugger/Toggle.active"), true);
}

// A data folder that cannot take the log (its name taken by a folder here; on a phone, storage
// that refuses it) costs the log only: one message naming it, and the game runs and saves.
TEST_F(GuidanceRun, ALogThatCannotBeWrittenIsSaidOnceAndTheGameGoesOn) {
  std::filesystem::create_directories(folder.File("analytics.ndjson"));
  const std::string report = folder.File("report.json");
  // Started without Run, because the test needs the program's output and Run hands back only the
  // report.
  const e2e::RunResult r = e2e::Salon("--headless --scene salon --data-dir " + folder.path() + " --script " +
                                      Write("script.json", kLookAround) + " --report " + report);
  EXPECT_EQ(r.status, 0) << r.output;
  size_t messages = 0;
  // The log's own path also contains "analytics", so each hit is compared with the start of the
  // message. The number 24 is the length of that text; change both together.
  for (size_t at = r.output.find("analytics"); at != std::string::npos;
       at = r.output.find("analytics", at + 1))
    if (r.output.compare(at, 24, "analytics are not writte") == 0) ++messages;
  EXPECT_EQ(messages, 1u) << r.output;
  EXPECT_NE(r.output.find(folder.File("analytics.ndjson")), std::string::npos)
      << "names the file: " << r.output;
  const Json j = ReadJson(report);
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["analytics"].value("GameplayStarted", 0), 1) << "still counted";
  EXPECT_EQ(ReadAt(j, 4, "GuideCanvas/SpeechBox.active"), true) << "the game played on";
  EXPECT_TRUE(std::filesystem::exists(folder.File("save.db")));
}

}  // namespace

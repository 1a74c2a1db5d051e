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

Json ReadJson(const std::string& file) {
  std::ifstream in(file);
  if (!in) return nullptr;
  return Json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// The value of the read of `path` at `at`, or null.
Json ReadAt(const Json& report, double at, const std::string& path) {
  for (const Json& r : report["reads"])
    if (r["at"] == at && r["path"] == path) return r.value("value", Json());
  return nullptr;
}

// Waits out the guide's first talk (joystick movement is its own again), walks a little, then
// steps onto each stage's target: the customer, the wash chair, the money stack, the first site.
constexpr const char* kFollowTheTutorial = R"([
  {"at": 0.5, "read": "Tutorial:TutorialController.currentStageIndex"},
  {"at": 0.5, "read": "QuestCanvas/QuestPanel.active"},
  {"at": 4, "read": "GuideCanvas/SpeechBox.active"},
  {"at": 16, "read": "Player:PlayerMovementManager.currentMovementState"},
  {"at": 16, "read": "Player.position"},
  {"at": 16, "joystick": [-1, 0]},
  {"at": 17, "joystick": [0, 0]},
  {"at": 17, "read": "Player.position"},
  {"at": 17.5, "place": "Player", "position": [-8.2, 0, 0.8]},
  {"at": 18, "read": "Tutorial:TutorialController.currentStageIndex"},
  {"at": 18.5, "place": "Player", "position": [-6, 0, 4.8]},
  {"at": 19, "read": "Tutorial:TutorialController.currentStageIndex"},
  {"at": 19.5, "place": "Player", "position": [-3, 0, 0.6]},
  {"at": 20, "read": "Tutorial:TutorialController.currentStageIndex"},
  {"at": 20.5, "place": "Player", "position": [0, 0, 5]},
  {"at": 21, "read": "QuestCanvas/QuestPanel/Steps:Text.text"},
  {"at": 24, "quit": true}
])";

constexpr const char* kLookAround = R"([
  {"at": 0.5, "read": "QuestCanvas/QuestPanel.active"},
  {"at": 0.5, "read": "Debugger/Toggle.active"},
  {"at": 4, "read": "GuideCanvas/SpeechBox.active"},
  {"at": 5, "quit": true}
])";

class GuidanceRun : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder.File(name)) << text;
    return folder.File(name);
  }
  Json Run(const std::string& script, const std::string& extra = "") {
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

TEST_F(GuidanceRun, TheTutorialFollowedToItsEndIsGoneInTheNextRun) {
  const Json first = Run(kFollowTheTutorial);
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(ReadAt(first, 0.5, "Tutorial:TutorialController.currentStageIndex"), 0);
  EXPECT_EQ(ReadAt(first, 0.5, "QuestCanvas/QuestPanel.active"), true) << "the first stage starts a quest";
  EXPECT_EQ(ReadAt(first, 4, "GuideCanvas/SpeechBox.active"), true) << "the guide talks at the start";
  EXPECT_EQ(ReadAt(first, 16, "Player:PlayerMovementManager.currentMovementState"), "Player:PlayerMovements");
  const Json before = ReadAt(first, 16, "Player.position"), after = ReadAt(first, 17, "Player.position");
  ASSERT_TRUE(before.is_array() && after.is_array());
  EXPECT_LT(after[0].get<double>(), before[0].get<double>() - 2) << "the joystick walks the player left";
  EXPECT_EQ(ReadAt(first, 18, "Tutorial:TutorialController.currentStageIndex"), 1);
  EXPECT_EQ(ReadAt(first, 19, "Tutorial:TutorialController.currentStageIndex"), 2);
  EXPECT_EQ(ReadAt(first, 20, "Tutorial:TutorialController.currentStageIndex"), 3);
  EXPECT_EQ(first["tutorialStage"], -1);
  EXPECT_EQ(first["ceoTaskIndex"], 3) << "the start, the money and the site stage each released a sequence";
  const Json& calls = first["analytics"];
  for (const char* name : {"GameplayStarted", "publisher.GameplayStarted", "gameAnalytics.Initialize",
                           "Tutorial: Customer", "Tutorial: Chair", "Tutorial: Money", "Tutorial: Site"})
    EXPECT_EQ(calls.value(name, 0), 1) << name << " in " << calls.dump();
  EXPECT_EQ(calls.value("publisher.TutorialStepStarted", 0), 4);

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
  EXPECT_EQ(ReadAt(second, 0.5, "QuestCanvas/QuestPanel.active"), false);
  EXPECT_EQ(ReadAt(second, 4, "GuideCanvas/SpeechBox.active"), false) << "no tutorial, no first talk";
  EXPECT_EQ(ReadAt(second, 0.5, "Debugger/Toggle.active"), false) << "the run asked for no panel";
  EXPECT_FALSE(second["analytics"].contains("Tutorial: Customer"));
  EXPECT_EQ(second["ceoTaskIndex"], 3);
}

// Quitting during the first stage and coming back enters that stage again: the guide's talk for
// it was released in the first run, and the talks of the later stages must wait for their own.
TEST_F(GuidanceRun, AStageEnteredAgainAfterARestartReleasesNoOtherStagesTalk) {
  const Json first = Run(kLookAround);
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(first["tutorialStage"], 0);
  EXPECT_EQ(first["ceoTaskIndex"], 1) << "the start released the welcome";
  const Json second = Run(kLookAround);
  ASSERT_TRUE(second.is_object());
  EXPECT_EQ(second["tutorialStage"], 0);
  EXPECT_EQ(second["ceoTaskIndex"], 1) << "the first stage again, no later stage's talk";

  std::string script = kFollowTheTutorial;
  const std::string reads = R"({"at": 18, "read": "CEO/Guide:CEO.currentTasksIndex"},
  {"at": 19, "read": "CEO/Guide:CEO.currentTasksIndex"},
  {"at": 20, "read": "CEO/Guide:CEO.currentTasksIndex"},
  )";
  script.insert(script.find("{\"at\": 24"), reads);
  const Json third = Run(script);
  ASSERT_TRUE(third.is_object());
  EXPECT_EQ(ReadAt(third, 18, "CEO/Guide:CEO.currentTasksIndex"), 1) << "the chair stage has no talk";
  EXPECT_EQ(ReadAt(third, 19, "CEO/Guide:CEO.currentTasksIndex"), 2) << "the money stage's talk, now";
  EXPECT_EQ(ReadAt(third, 20, "CEO/Guide:CEO.currentTasksIndex"), 3) << "the site stage's talk, now";
  EXPECT_EQ(third["tutorialStage"], -1);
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
  const e2e::RunResult r = e2e::Salon("--headless --scene salon --data-dir " + folder.path() + " --script " +
                                      Write("script.json", kLookAround) + " --report " + report);
  EXPECT_EQ(r.status, 0) << r.output;
  size_t messages = 0;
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

// Scripted runs of the salon executable: the report they leave and the one line a bad script gives.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/e2e/app/salon_process.hpp"
#include "tests/e2e/app/salon_scene.hpp"
#include "tests/support/returning_player.hpp"
#include "tests/support/test_world.hpp"

namespace {

using e2e::Json;

// A missing file gives null and unparsable text gives a discarded value. Neither is an object, so
// callers assert is_object() before they index the result.
Json ReadJson(const std::string& file) {
  std::ifstream in(file);
  if (!in) return nullptr;
  return Json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// Counts line ends, so a message counts as one line only when it finishes with a newline.
int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Every entry the report promises, whatever the scene holds.
void ExpectEveryReportKey(const Json& report) {
  for (const char* key : {"frames", "seconds", "balance", "moneyStackers", "sites", "upgrades",
                          "ceoTaskIndex", "tutorialStage", "customers", "analytics", "reads"})
    EXPECT_TRUE(report.contains(key)) << key;
  EXPECT_TRUE(report["reads"].is_array());
  EXPECT_TRUE(report["customers"].contains("served"));
  EXPECT_TRUE(report["customers"].contains("gone"));
}

// Each test gets a new fixture and with it a new folder member. Runs within one test share that
// folder, so saved data carries over from run to run and each report replaces the one before.
class ScriptedRun : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::MarkTutorialDone(folder.path());
    const Json scene = e2e::LoadSceneFile("salon");
    const Json* player = e2e::FindSceneObject(scene, "Player");
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an unset
    // playerStart.
    ASSERT_NE(player, nullptr) << "the salon scene has no Player";
    playerStart = e2e::Vec3Of(*player, "position", engine::Vec3(0));
  }
  std::string Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // salon is started.
    std::ofstream(folder.File(name)) << text;
    return folder.File(name);
  }
  // Begins with a space because callers append it straight to a script path or a number.
  std::string Common() const {
    return " --headless --data-dir " + folder.path() + " --report " + folder.File("r.json");
  }

  testing_support::TempFolder folder;
  engine::Vec3 playerStart{0.0f};
};

// At the fixed step of 1/80 s, a quit at 1.0 comes in frame 81: frame 1 is time 0.
TEST_F(ScriptedRun, AScriptedRunOfTheSalonSceneWritesFramesSecondsAndReads) {
  // Steps that share a time run in the order listed: the read at 0.5 must already see the position
  // placed at 0.5.
  const std::string script = Write("s.json", R"([
    {"at": 0, "read": "Player.position"},
    {"at": 0.5, "place": "Player", "position": [2, 1, 0.5]},
    {"at": 0.5, "read": "Player.position"},
    {"at": 0.75, "read": "Player.active"},
    {"at": 1.0, "quit": true}
  ])");
  const e2e::RunResult r = e2e::Salon("--scene salon --script " + script + Common());
  ASSERT_EQ(r.status, 0) << r.output;
  const Json report = ReadJson(folder.File("r.json"));
  ASSERT_TRUE(report.is_object()) << "no report";
  ExpectEveryReportKey(report);
  EXPECT_EQ(report["frames"], 81);
  EXPECT_NEAR(report["seconds"].get<double>(), 81 / 80.0, 1e-4);
  // The first entry has no value because it depends on the scene file; it is compared with
  // playerStart below.
  const Json expected = Json::parse(R"([{"at": 0.0, "path": "Player.position"},
                                        {"at": 0.5, "path": "Player.position", "value": [2.0, 1.0, 0.5]},
                                        {"at": 0.75, "path": "Player.active", "value": true}])");
  ASSERT_EQ(report["reads"].size(), 3u) << report.dump();
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(report["reads"][i]["at"], expected[i]["at"]);
    EXPECT_EQ(report["reads"][i]["path"], expected[i]["path"]);
  }
  EXPECT_EQ(report["reads"][0]["value"], Json::array({playerStart.x, playerStart.y, playerStart.z}));
  EXPECT_EQ(report["reads"][1]["value"], expected[1]["value"]);
  EXPECT_EQ(report["reads"][2]["value"], expected[2]["value"]);
}

TEST_F(ScriptedRun, FromTheSplashTheScriptClockStartsWithTheSalonScene) {
  // The Player exists only in the salon: a clock counted from the splash would fail this read.
  const std::string script =
      Write("s.json", R"([{"at": 0, "read": "Player.position"}, {"at": 0.5, "quit": true}])");
  // No --scene here, so the run goes through the splash first.
  const e2e::RunResult r = e2e::Salon("--script " + script + Common());
  ASSERT_EQ(r.status, 0) << r.output;
  const Json report = ReadJson(folder.File("r.json"));
  ASSERT_TRUE(report.is_object());
  ASSERT_EQ(report["reads"].size(), 1u);
  EXPECT_EQ(report["reads"][0]["value"], Json::array({playerStart.x, playerStart.y, playerStart.z}));
  // The quit at 0.5 s comes in the salon's frame 0.5 * 80 + 1 = 41, so a larger total shows that
  // earlier frames were counted too.
  EXPECT_GT(report["frames"].get<int>(), 41) << "the splash's frames come before the salon's";
}

TEST_F(ScriptedRun, ARunEndedByTimeWritesItsReportToo) {
  const e2e::RunResult r = e2e::Salon("--scene salon --seconds 0.5" + Common());
  ASSERT_EQ(r.status, 0) << r.output;
  const Json report = ReadJson(folder.File("r.json"));
  ASSERT_TRUE(report.is_object());
  ExpectEveryReportKey(report);
  EXPECT_GE(report["seconds"].get<double>(), 0.5);
  // 0.5 s at 80 steps a second is 40 frames; this is a lower bound because the exact stopping
  // frame is not what is tested.
  EXPECT_GE(report["frames"].get<int>(), 40);
  EXPECT_TRUE(report["reads"].empty());
}

// Steps are numbered from 0, so the faulty second entry of each script is reported as step 1. The
// last case must stay last: the report checked after the loop is the one its run leaves, and it is
// the case whose error appears only once the clock reaches the step.
TEST_F(ScriptedRun, ABadScriptExitsWithOneLineNamingTheStep) {
  struct Case {
    std::string script;
    std::string words;
  } cases[] = {
      {R"([{"at": 0, "key": "A"}, {"at": "soon", "quit": true}])",
       R"(s.json: step 1: "at" must be a number)"},
      {R"([{"at": 0, "key": "A"}, {"at": 0.1, "read": "Player:NoSuchType.money"}])",
       "s.json: step 1: unknown component type 'NoSuchType'"},
      {R"([{"at": 0, "read": "Player.position"}, {"at": 0.2, "place": "Nobody", "position": [0, 0, 0]},
          {"at": 5, "quit": true}])",
       "s.json: step 1: no object 'Nobody'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string script = Write("s.json", c.script);
    const e2e::RunResult r = e2e::Salon("--scene salon --script " + script + Common());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(c.words), std::string::npos) << r.output;
    // The captured output joins stdout and stderr, so this also rules out extra log lines on
    // either stream.
    EXPECT_EQ(Lines(r.output), 1) << r.output;
  }
  // The failing step ended the run at once, and what was read before it is in the report.
  const Json report = ReadJson(folder.File("r.json"));
  ASSERT_TRUE(report.is_object());
  // The step at 0.2 s falls in frame 0.2 * 80 + 1 = 17, long before the quit at 5 s.
  EXPECT_EQ(report["frames"], 17);
  EXPECT_EQ(report["reads"].size(), 1u);

  const e2e::RunResult missing = e2e::Salon("--script " + folder.File("none.json") + Common());
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.output.find("none.json"), std::string::npos) << missing.output;
  EXPECT_EQ(Lines(missing.output), 1) << missing.output;
}

// The joystick walks the player onto the money stack; the report shows what it held as the
// balance and the stack empty.
TEST_F(ScriptedRun, AScriptedWalkIntoTheMoneyStackShowsInTheReportsBalance) {
  const Json scene = e2e::LoadSceneFile("salon");
  const Json* stackObject = e2e::FindSceneObject(scene, "Salon/MoneyStack");
  ASSERT_NE(stackObject, nullptr);
  const Json* stack = e2e::FindSceneComponent(*stackObject, "MoneyStackerBasic");
  ASSERT_NE(stack, nullptr);
  const int held = stack->value("money", 10);
  // With nothing on the stack, a balance of 0 would pass without the player ever reaching it.
  ASSERT_GT(held, 0);
  // The stack's position is relative to its Salon parent, so using it as a world position holds
  // only while Salon has no offset.
  const engine::Vec3 to = e2e::Vec3Of(*stackObject, "position", engine::Vec3(0)) - playerStart;
  // World x and z become stick x and y. Normalizing gives a full tilt whatever the distance, so
  // only the walking time decides how far the player goes.
  const engine::Vec2 stick = glm::normalize(engine::Vec2(to.x, to.z));
  // The stick is held for 1.6 s, then 1.2 s pass before the reads so that the pickup can finish.
  // In these nested braces, a list of pairs that start with a string becomes a JSON object, while
  // the stick's two numbers become an array.
  const std::string script = Write(
      "walk.json", Json::array({{{"at", 0.2}, {"joystick", {stick.x, stick.y}}},
                                {{"at", 1.8}, {"joystick", {0, 0}}},
                                {{"at", 3.0}, {"read", "Salon/MoneyStack:MoneyStackerBasic.money"}},
                                {{"at", 3.0}, {"read", "Managers/ResourceManager:ResourceManager.stats"}},
                                {{"at", 3.1}, {"quit", true}}})
                       .dump());
  const e2e::RunResult r = e2e::Salon("--scene salon --script " + script + Common());
  ASSERT_EQ(r.status, 0) << r.output;
  const Json report = ReadJson(folder.File("r.json"));
  ASSERT_TRUE(report.is_object()) << "no report";
  // Equality with the stack's amount also requires that the run starts from a balance of 0, which
  // the new data folder is there to give.
  EXPECT_EQ(report["balance"], held) << report.dump();
  EXPECT_EQ(report["moneyStackers"]["MoneyStack"], 0);
  ASSERT_EQ(report["reads"].size(), 2u);
  EXPECT_EQ(report["reads"][0]["value"], 0);
  EXPECT_EQ(report["reads"][1]["value"]["money"], held);
}

// The player steps on the money pile, the window loses focus inside the pile's credit wait (its
// burst and the half second after it) and the game quits. The next run on the same data finds all
// of the pile's money in one place: still on the pile, or in the balance, never lost, never twice.
TEST_F(ScriptedRun, APileCollectedJustBeforeAQuitKeepsItsMoneyForTheNextRun) {
  const Json scene = e2e::LoadSceneFile("salon");
  const Json* pileObject = e2e::FindSceneObject(scene, "Salon/MoneyPile");
  ASSERT_NE(pileObject, nullptr);
  const engine::Vec3 at = e2e::Vec3Of(*pileObject, "position", engine::Vec3(0));
  // The amount is set by the script, so the test does not depend on what the scene puts on the
  // pile. The read is listed before the focus loss at the same time, so it shows the pile as the
  // player left it, and the quit follows 0.05 s later.
  const std::string script = Write(
      "pile.json", Json::array({{{"at", 0.0}, {"set", "Salon/MoneyPile:MoneyPile.money"}, {"value", 180}},
                                {{"at", 5.5}, {"place", "Player"}, {"position", {at.x, 0.0, at.z}}},
                                {{"at", 5.6}, {"read", "Salon/MoneyPile:MoneyPile.money"}},
                                {{"at", 5.6}, {"focus", false}},
                                {{"at", 5.65}, {"quit", true}}})
                       .dump());
  const e2e::RunResult first = e2e::Salon("--scene salon --script " + script + Common());
  ASSERT_EQ(first.status, 0) << first.output;
  const Json played = ReadJson(folder.File("r.json"));
  ASSERT_TRUE(played.is_object()) << "no report";
  ASSERT_EQ(played["reads"].size(), 1u);
  // Without this check, a player who missed the pile would leave 180 on it and the final
  // expectation would pass without testing anything.
  ASSERT_EQ(played["reads"][0]["value"], 0) << "the player never collected the pile: " << played.dump();
  const int balanceBefore = played["balance"].get<int>();  // the credit comes only at 6.35 s

  // The same data folder makes this a continuation of the first run. It also overwrites r.json, so
  // the first report has to be parsed before this point.
  const e2e::RunResult second = e2e::Salon("--scene salon --seconds 0.5" + Common());
  ASSERT_EQ(second.status, 0) << second.output;
  const Json next = ReadJson(folder.File("r.json"));
  ASSERT_TRUE(next.is_object()) << "no report";
  const int balance = next["balance"].get<int>();
  const int pile = next["moneyStackers"]["MoneyPile"].get<int>();
  // From a balance of 0, pile 180 with balance 0 passes, and so does pile 0 with balance 180. Both
  // at 0 means the money was lost, and both at 180 means it was paid twice.
  EXPECT_TRUE((pile == 180 && balance == balanceBefore) || (pile == 0 && balance == balanceBefore + 180))
      << "pile " << pile << ", balance " << balance << " (was " << balanceBefore << ")";
}

}  // namespace

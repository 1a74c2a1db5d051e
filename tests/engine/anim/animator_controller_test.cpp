/*
 * Checks the loader that turns a JSON file into an animator controller, then the game's own
 * controller files. The first tests write small JSON files to a temporary folder and load them,
 * looking either at the parsed parts or at the text of the error. The later ones load controllers
 * from the assets folder, wrap each in an AnimatorState, set parameters and triggers on it, and
 * step it through time to see which events fire and which state or pose it ends in. Loading
 * reports failure as a null result plus an error string, so a result has to be checked before it
 * is used.
 */
#include "engine/anim/animator_controller.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator_state.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// An environment variable that is set but empty counts as unset, so the path compiled into the
// test is used instead of an empty one.
fs::path AssetsDir() {
  if (const char* env = std::getenv("SALON_ASSETS"); env && *env) return env;
  return SALON_SOURCE_ASSETS;
}

// The file is rewritten on each call, and the same name gives the same path, so two tests that
// need different content at once must pick different names. The unnamed stream is destroyed at the
// end of its statement, which closes the file and puts the text on disk before the caller loads
// it.
fs::path WriteTemp(const std::string& name, const std::string& text) {
  fs::path dir = fs::path(::testing::TempDir()) / "salon_anim_test";
  fs::create_directories(dir);
  fs::path file = dir / name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

TEST(AnimatorControllerLoad, ReadsEveryPart) {
  // The data is arranged so that shortcuts show: the entry state is the second one listed, the
  // events are out of time order, and clip "b" leaves out "loop".
  fs::path file = WriteTemp("machine.json", R"({
    "parameters": [{"name": "speed", "type": "float", "default": 0.5},
                   {"name": "Go", "type": "trigger"},
                   {"name": "n", "type": "int", "default": -3}],
    "entry": "B",
    "states": [
      {"name": "A", "pose": "idle", "clip": {"name": "a", "duration": 2, "loop": true}},
      {"name": "B", "pose": "work", "clip": {"name": "b", "duration": 1.5}, "speed": 2,
       "speedParameter": "speed",
       "events": [{"time": 1.0, "operation": "Late", "argument": "text"},
                  {"time": 0.5, "operation": "Mid", "argument": 4},
                  {"time": 0.5, "operation": "MidToo", "argument": 0.25},
                  {"time": 0, "operation": "Start"}]}
    ],
    "transitions": [
      {"from": "B", "to": "A", "exitTime": 1, "blend": 0.3},
      {"from": "AnyState", "to": "B", "conditions": [{"trigger": "Go"}, {"parameter": "n", "less": 0}],
       "toSelf": true}
    ]
  })");
  std::string error;
  auto result = AnimatorController::Load(file.string(), &error);
  ASSERT_NE(result, nullptr) << error;
  // A plain reference into the object that result owns, so result has to stay alive for the rest
  // of the test.
  const AnimatorController& c = *result;
  EXPECT_EQ(c.name(), "machine");
  EXPECT_EQ(c.entryState(), c.FindState("B"));
  ASSERT_EQ(c.parameters().size(), 3u);
  EXPECT_FLOAT_EQ(c.parameters()[0].defaultFloat, 0.5f);
  EXPECT_EQ(c.parameters()[2].defaultInt, -3);

  // States keep the order of the file, so index 1 is "B".
  const AnimStateDef& b = c.states()[1];
  EXPECT_FALSE(b.clip.loop);
  EXPECT_FLOAT_EQ(b.speed, 2.0f);
  // The parameter is resolved from its name to its index in parameters(); "speed" is listed first,
  // hence 0.
  EXPECT_EQ(b.speedParameter, 0);
  std::vector<std::string> order;
  for (const AnimEvent& e : b.events) order.push_back(e.operation);
  // "Late" at 1.0 is listed first but must come last, and "Start" at 0 moves to the front. "Mid"
  // and "MidToo" share 0.5 and keep the order of the file.
  EXPECT_EQ(order, (std::vector<std::string>{"Start", "Mid", "MidToo", "Late"}));  // by time, stable
  // The JSON type picks the alternative held: no argument gives monostate, 4 an int, 0.25 a float
  // and "text" a string.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(b.events[0].argument));
  EXPECT_EQ(std::get<int>(b.events[1].argument), 4);
  EXPECT_FLOAT_EQ(std::get<float>(b.events[2].argument), 0.25f);
  EXPECT_EQ(std::get<std::string>(b.events[3].argument), "text");

  ASSERT_EQ(c.transitions().size(), 2u);
  // Transitions live in one list and are referred to by index. The one from AnyState is second in
  // the file, so it is number 1 here, while "B" holds only number 0.
  EXPECT_EQ(c.anyStateTransitions(), std::vector<int>{1});
  EXPECT_EQ(b.transitions, std::vector<int>{0});
  EXPECT_TRUE(c.transitions()[0].hasExitTime);
  EXPECT_FLOAT_EQ(c.transitions()[0].blendDuration, 0.3f);
  EXPECT_TRUE(c.transitions()[1].toSelf);
  EXPECT_EQ(c.transitions()[1].conditions[1].kind, AnimConditionKind::Less);
}

// One broken input and the pieces its error must contain. The what field serves as the file name
// and also as the test's name in the suite, so it must be unique and made of letters, digits and
// underscores only.
struct BadFile {
  const char* what;
  const char* text;
  std::vector<std::string> mentions;  // besides the file name
};

class AnimatorControllerErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(AnimatorControllerErrors, NameTheFilePathAndProblem) {
  const BadFile& bad = GetParam();
  fs::path file = WriteTemp(std::string(bad.what) + ".json", bad.text);
  std::string error;
  auto result = AnimatorController::Load(file.string(), &error);
  ASSERT_EQ(result, nullptr);
  // The whole path is expected in the message, not just the file's own name.
  EXPECT_THAT(error, HasSubstr(file.string()));
  for (const std::string& m : bad.mentions) EXPECT_THAT(error, HasSubstr(m));
}

// A valid skeleton to break one piece at a time.
#define STATES R"("states": [{"name": "Idle", "pose": "idle", "clip": {"name": "i", "duration": 1}}])"

INSTANTIATE_TEST_SUITE_P(
    Kinds, AnimatorControllerErrors,
    ::testing::Values(
        BadFile{"syntax",
                "{\n  \"entry\": \"Idle\",\n  \"states\": [\n    {\"name\": \"Idle\",,}\n  ]\n}",
                {"line 4, column 21", "syntax error"}},
        BadFile{"unknown_state",
                R"({"entry": "Idle", )" STATES R"(, "transitions": [{"from": "Idle", "to": "Wlak"}]})",
                {"transitions[0].to", "unknown state \"Wlak\""}},
        BadFile{"wrong_type",
                R"({"entry": "Idle", "states": [{"name": "Idle", "pose": "idle",
                    "clip": {"name": "i", "duration": "long"}}]})",
                {"states[0].clip.duration", "expected a number, found a string"}},
        BadFile{"missing_field",
                R"({"entry": "Idle", "states": [{"name": "Idle", "clip": {"name": "i", "duration": 1}}]})",
                {"states[0].pose", "missing field"}},
        BadFile{"unknown_field", R"({"entry": "Idle", "speed": 1, )" STATES "}", {"speed", "unknown field"}},
        BadFile{"unknown_parameter",
                R"({"entry": "Idle", )" STATES
                R"(, "transitions": [{"from": "Idle", "to": "Idle",
                     "conditions": [{"parameter": "sped", "greater": 0.1}]}]})",
                {"transitions[0].conditions[0].parameter", "unknown parameter \"sped\""}},
        BadFile{"parameter_of_other_type",
                R"({"parameters": [{"name": "Sit", "type": "trigger"}], "entry": "Idle", )" STATES
                R"(, "transitions": [{"from": "Idle", "to": "Idle",
                     "conditions": [{"parameter": "Sit", "equals": true}]}]})",
                {"transitions[0].conditions[0].parameter", "not a bool or an int"}},
        BadFile{"event_off_the_clip",
                R"({"entry": "Idle", "states": [{"name": "Idle", "pose": "idle",
                    "clip": {"name": "i", "duration": 1}, "events": [{"time": 1.5, "operation": "X"}]}]})",
                {"states[0].events[0].time", "must lie on the clip"}},
        BadFile{"unknown_entry", R"({"entry": "Start", )" STATES "}", {"entry", "unknown state \"Start\""}},
        BadFile{
            "duration_past_a_float",
            R"({"entry": "Idle", "states": [{"name": "Idle", "pose": "idle", "clip": {"name": "i", "duration": 1e39}}]})",
            {"states[0].clip.duration", "number out of range"}},
        BadFile{
            "number_past_a_double", R"({"entry": "Idle", "speed": -1e400, )" STATES "}", {"number overflow"}},
        BadFile{"nested_too_deep",
                "{\"entry\": \"Idle\", \"x\": "
                "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                "[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
                "]]]]]]]]]]]]]]]]]]]]]]]]]]}",
                {"nested deeper than 100 levels"}},
        BadFile{
            "duplicate_state",
            R"({"entry": "Idle", "states": [{"name": "Idle", "pose": "idle", "clip": {"name": "i", "duration": 1}},
                                               {"name": "Idle", "pose": "walk", "clip": {"name": "w", "duration": 1}}]})",
            {"states[1].name", "duplicate state"}},
        BadFile{"unreachable_exit_time",
                R"({"entry": "Idle", )" STATES
                R"(, "transitions": [{"from": "Idle", "to": "Idle", "exitTime": 2}]})",
                {"transitions[0].exitTime", "never fire"}},
        BadFile{"root_not_object", "[1, 2]", {"(top level)", "expected an object, found an array"}}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.what); });

TEST(AnimatorControllerLoad, MissingFileIsNamed) {
  std::string error;
  auto result = AnimatorController::Load("/nonexistent/salon/ghost.json", &error);
  ASSERT_EQ(result, nullptr);
  EXPECT_THAT(error, HasSubstr("/nonexistent/salon/ghost.json"));
}

// The game's data: every controller loads, and each offers what its callers set and what its
// events call.
class GameAnimators : public ::testing::Test {
 protected:
  // A failed load is recorded here but does not stop the test, so callers must check the pointer
  // before using it. They must also keep it while an AnimatorState made from its raw pointer is in
  // use.
  static std::shared_ptr<const AnimatorController> Get(const std::string& name) {
    std::string error;
    auto result = AnimatorController::Load((AssetsDir() / "animators" / (name + ".json")).string(), &error);
    EXPECT_NE(result, nullptr) << error;
    return result;
  }
  static std::set<std::string> ParameterNames(const AnimatorController& c, AnimParamType type) {
    std::set<std::string> names;
    for (const AnimParameter& p : c.parameters()) {
      if (p.type == type) names.insert(p.name);
    }
    return names;
  }
  // Plays `seconds` in steps of 1/64 s and returns the operations fired with their step times.
  static std::vector<std::pair<double, std::string>> Play(AnimatorState& anim, double seconds) {
    std::vector<std::pair<double, std::string>> out;
    std::vector<AnimEventFire> fired;
    // 1/64 is exact in binary, so the step times add no rounding and can be compared exactly.
    const float dt = 1.0f / 64;
    // The count is cut to whole steps: 0.125 s gives 8 of them. The state is passed by reference,
    // so a later call carries on where this one stopped.
    for (int i = 0; i < int(seconds * 64); ++i) {
      // Emptied before each step so that no event is listed twice.
      fired.clear();
      anim.Advance(dt, fired);
      // An event is stamped with the end of the step it fired in, so the earliest possible time is
      // 1/64, not 0.
      for (const AnimEventFire& f : fired) out.emplace_back((i + 1) * double(dt), f.operation());
    }
    return out;
  }
};

TEST_F(GameAnimators, EveryFileLoads) {
  fs::path dir = AssetsDir() / "animators";
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    ++count;
    std::string error;
    auto result = AnimatorController::Load(entry.path().string(), &error);
    // A failure here does not end the loop, so one run names each file that does not load.
    EXPECT_NE(result, nullptr) << error;
  }
  // Without a lower bound, a folder with no JSON files in it would pass.
  EXPECT_GE(count, 6);
}

TEST_F(GameAnimators, ParametersTheGameSets) {
  struct Case {
    const char* controller;
    std::set<std::string> floats;
    std::set<std::string> triggers;
  };
  const std::vector<Case> cases = {
      {"player", {"speed"}, {}},
      {"player_carry", {"speed"}, {}},
      {"customer", {"speed"}, {}},
      {"customer_carried", {"speed"}, {"Sit", "Sit2", "Sit3"}},
      {"customer_board", {"speed"}, {}},
      {"worker", {}, {"Banva", "Chra", "Manikur"}},
      {"upgrade_panel", {}, {"Open", "Close"}},
  };
  for (const Case& c : cases) {
    auto controller = Get(c.controller);
    ASSERT_TRUE(controller) << c.controller;
    // The sets must match exactly, so an extra float or trigger fails just as a missing one does.
    // Bool and int parameters are not compared.
    EXPECT_EQ(ParameterNames(*controller, AnimParamType::Float), c.floats) << c.controller;
    EXPECT_EQ(ParameterNames(*controller, AnimParamType::Trigger), c.triggers) << c.controller;
  }
}

TEST_F(GameAnimators, WorkerServicesPayAtTheStartAndEndOnceEach) {
  auto worker = Get("worker");
  ASSERT_TRUE(worker);
  struct Case {
    const char* trigger;
    const char* start;
    const char* end;
  };
  for (const Case& c : std::vector<Case>{{"Banva", "OnDabanvaStart", "OnDabanvaEnd"},
                                         {"Chra", "OnTmisChringStart", "OnTmisChringEnd"},
                                         {"Manikur", "OnManikurStart", "OnManikurEnd"}}) {
    AnimatorState anim(worker.get());
    // Settles the worker first and drops whatever fires, so the times below count from the
    // trigger.
    Play(anim, 1.0);
    anim.SetTrigger(c.trigger);
    // Runs well past the 8 s limit checked below, so an end event that came late or fired twice
    // would still be seen.
    auto fired = Play(anim, 12.0);
    std::map<std::string, int> counts;
    for (const auto& f : fired) counts[f.second]++;
    // Stops the test before front() and back() are called on an empty list.
    ASSERT_GE(fired.size(), 2u) << c.trigger;
    EXPECT_EQ(fired.front().second, c.start) << c.trigger;
    EXPECT_DOUBLE_EQ(fired.front().first, 1.0 / 64) << "pays in the frame the trigger is set";
    EXPECT_EQ(fired.back().second, c.end) << c.trigger;
    EXPECT_GT(fired.back().first, 1.5) << "a service takes a few seconds";
    EXPECT_LT(fired.back().first, 8.0);
    EXPECT_EQ(counts[c.start], 1) << c.trigger;
    EXPECT_EQ(counts[c.end], 1) << c.trigger;
    EXPECT_EQ(anim.stateName(), "Idle") << "back to idle for the next customer";
  }
}

TEST_F(GameAnimators, WalkCyclesCallTheFootstepDust) {
  for (const char* name : {"player", "player_carry"}) {
    auto controller = Get(name);
    ASSERT_TRUE(controller);
    AnimatorState anim(controller.get());
    anim.SetFloat("speed", 1.0f);
    std::map<std::string, int> counts;
    for (const auto& f : Play(anim, 2.0)) counts[f.second]++;
    EXPECT_GE(counts["SpawnParticleLeft"], 2) << name;
    EXPECT_GE(counts["SpawnParticleRight"], 2) << name;
    EXPECT_LE(counts["SpawnParticleLeft"] - counts["SpawnParticleRight"], 1) << name;
    anim.SetFloat("speed", 0.0f);
    // Gives the walk half a second to give way to standing; steps fired in that time are ignored,
    // and only the next 2 s must be silent.
    Play(anim, 0.5);
    EXPECT_TRUE(Play(anim, 2.0).empty()) << name << ": no dust while standing";
  }
}

TEST_F(GameAnimators, CarriedCustomerSitsOnTheChairTriggers) {
  auto carried = Get("customer_carried");
  ASSERT_TRUE(carried);
  struct Case {
    std::vector<const char*> triggers;
    const char* pose;
  };
  // The triggers are set in the order listed. The empty list checks the pose of the entry state,
  // before any step is played.
  const std::vector<Case> cases = {
      {{}, "carried"}, {{"Sit"}, "sit"}, {{"Sit", "Sit2"}, "recline"}, {{"Sit", "Sit3"}, "sit_hands"}};
  for (const Case& c : cases) {
    AnimatorState anim(carried.get());
    for (const char* t : c.triggers) {
      anim.SetTrigger(t);
      // Time has to pass between triggers so that "Sit" is acted on before "Sit2" or "Sit3" is
      // set. The check that follows shows that the trigger was used up.
      Play(anim, 0.5);
      EXPECT_FALSE(anim.IsTriggerSet(t)) << t;
    }
    EXPECT_EQ(anim.pose(), c.pose);
  }
}

TEST_F(GameAnimators, UpgradePanelOpensAndCloses) {
  auto panel = Get("upgrade_panel");
  ASSERT_TRUE(panel);
  AnimatorState anim(panel.get());
  EXPECT_EQ(anim.pose(), "open") << "a freshly shown panel plays its entry state";
  Play(anim, 1.0);
  EXPECT_EQ(anim.stateName(), "Shown");
  anim.SetTrigger("Close");
  Play(anim, 1.0);
  EXPECT_EQ(anim.stateName(), "Hidden");
  Play(anim, 1.0);
  EXPECT_EQ(anim.stateName(), "Hidden") << "a second close leaves it closed";
  anim.SetTrigger("Open");
  Play(anim, 1.0);
  EXPECT_EQ(anim.stateName(), "Shown");
  anim.SetTrigger("Close");
  // Eight steps are enough to start closing but not to finish, and the reopening below only means
  // something from that state.
  Play(anim, 0.125);
  ASSERT_EQ(anim.stateName(), "Closing");
  anim.SetTrigger("Open");  // reopened while closing: no trigger is left waiting
  Play(anim, 1.0);
  EXPECT_FALSE(anim.IsTriggerSet("Open"));
  EXPECT_FALSE(anim.IsTriggerSet("Close"));
  EXPECT_EQ(anim.stateName(), "Shown");
}

}  // namespace
}  // namespace engine

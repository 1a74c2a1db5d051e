// Script files: what a good step turns into, and the one message a bad one gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/script/script.hpp"
#include "tests/engine/script/script_probe.hpp"

namespace {

using engine::ScriptAction;
using engine::ScriptStep;

class ScriptParser : public testing::Test {
 protected:
  // Parsing looks component types, operations and fields up in the registry, so the probe has to
  // be registered before a step that names it is parsed.
  void SetUp() override { script_test::RegisterProbe(); }
};

// One step and what it should parse into. The four strings are compared in each case, so an empty
// one states that the parser must leave that part empty.
struct GoodCase {
  std::string step;
  ScriptAction action;
  std::string object, type, member, name;
  std::function<void(const ScriptStep&)> more;  // the action's own data
};

TEST_F(ScriptParser, GoodStepsKeepTheirTargetsAndValues) {
  // The read targets show how a path is split. With a colon, the type ends at the first dot after
  // it and the rest is the member, as in "stats.level". Without one, only the last dot counts:
  // "Salon/Money Stack.v2.active" gives the object "Salon/Money Stack.v2" and the member "active".
  // The two Add cases show that a JSON 5 is kept as an int and 2.5 as a float, even though the
  // operation takes an int.
  const GoodCase cases[] = {
      {R"({"at": 1.5, "joystick": [0.5, -1]})", ScriptAction::Joystick, "", "", "", "",
       [](const ScriptStep& s) { EXPECT_EQ(s.point, engine::Vec2(0.5f, -1.0f)); }},
      {R"({"at": 1.5, "key": "U"})", ScriptAction::Key, "", "", "", "U", nullptr},
      {R"({"at": 1.5, "pointer": "press", "position": [640, 360]})", ScriptAction::PointerPress, "", "", "",
       "",
       [](const ScriptStep& s) {
         // The flag, not the value of the point, tells whether a position was given; a release may
         // go without one.
         EXPECT_TRUE(s.hasPoint);
         EXPECT_EQ(s.point, engine::Vec2(640, 360));
       }},
      {R"({"at": 1.5, "pointer": "release"})", ScriptAction::PointerRelease, "", "", "", "",
       [](const ScriptStep& s) { EXPECT_FALSE(s.hasPoint); }},
      {R"({"at": 1.5, "pointer": "release", "position": [1, 2]})", ScriptAction::PointerRelease, "", "", "",
       "", [](const ScriptStep& s) { EXPECT_TRUE(s.hasPoint); }},
      {R"({"at": 1.5, "invoke": "Salon/Probe:ScriptProbe", "call": "Bump"})", ScriptAction::Invoke,
       "Salon/Probe", "ScriptProbe", "", "Bump",
       [](const ScriptStep& s) { EXPECT_TRUE(std::holds_alternative<std::monostate>(s.arg)); }},
      {R"({"at": 1.5, "invoke": "Salon/Probe:ScriptProbe", "call": "Add", "arg": 5})", ScriptAction::Invoke,
       "Salon/Probe", "ScriptProbe", "", "Add",
       [](const ScriptStep& s) { EXPECT_EQ(std::get<int>(s.arg), 5); }},
      {R"({"at": 1.5, "invoke": "Salon/Probe:ScriptProbe", "call": "Add", "arg": 2.5})", ScriptAction::Invoke,
       "Salon/Probe", "ScriptProbe", "", "Add",
       [](const ScriptStep& s) { EXPECT_EQ(std::get<float>(s.arg), 2.5f); }},
      {R"({"at": 1.5, "set": "Salon/Probe:ScriptProbe.stats.level", "value": 3})", ScriptAction::Set,
       "Salon/Probe", "ScriptProbe", "stats.level", "", [](const ScriptStep& s) { EXPECT_EQ(s.value, 3); }},
      {R"({"at": 1.5, "place": "Salon/Probe", "position": [1, 2, 3]})", ScriptAction::Place, "Salon/Probe",
       "", "", "", [](const ScriptStep& s) { EXPECT_EQ(s.position, engine::Vec3(1, 2, 3)); }},
      {R"({"at": 1.5, "read": "Salon/Probe:ScriptProbe.count"})", ScriptAction::Read, "Salon/Probe",
       "ScriptProbe", "count", "", nullptr},
      {R"({"at": 1.5, "read": "Salon/Money Stack.v2.active"})", ScriptAction::Read, "Salon/Money Stack.v2",
       "", "active", "", nullptr},
      {R"({"at": 1.5, "read": "Player.position"})", ScriptAction::Read, "Player", "", "position", "",
       nullptr},
      {R"({"at": 1.5, "focus": false})", ScriptAction::Focus, "", "", "", "",
       [](const ScriptStep& s) { EXPECT_FALSE(s.flag); }},
      {R"({"at": 1.5, "focus": true})", ScriptAction::Focus, "", "", "", "",
       [](const ScriptStep& s) { EXPECT_TRUE(s.flag); }},
      {R"({"at": 1.5, "quit": true})", ScriptAction::Quit, "", "", "", "", nullptr},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.step);
    engine::Script script;
    std::string error;
    // A script is a list, so the single step is wrapped in brackets. Stopping on failure keeps the
    // checks below from indexing an empty list.
    ASSERT_TRUE(engine::ParseScript("[" + c.step + "]", "s.json", script, &error)) << error;
    ASSERT_EQ(script.steps.size(), 1u);
    const ScriptStep& s = script.steps[0];
    EXPECT_EQ(s.at, 1.5);
    EXPECT_EQ(s.action, c.action);
    EXPECT_EQ(s.target.object, c.object);
    EXPECT_EQ(s.target.type, c.type);
    EXPECT_EQ(s.target.member, c.member);
    EXPECT_EQ(s.name, c.name);
    // Steps without data of their own carry a null function, and calling an empty std::function
    // would throw.
    if (c.more) c.more(s);
  }
}

// Bad input with its expected message. The step test below wants the problem to be the exact end
// of the message; the whole-file test treats it as the beginning.
struct BadCase {
  std::string step;
  std::string problem;
};

TEST_F(ScriptParser, ABadStepGivesOneMessageNamingTheFileTheStepAndTheProblem) {
  // A fragment of a valid invoke, joined into cases whose fault lies in "call" or "arg", so that
  // the target is not what gets reported.
  const std::string probe = R"("invoke": "P:ScriptProbe")";
  // Each case has one fault, since parsing stops with a single message. Type, operation and field
  // names are checked here without a world; whether the object exists is not, so "P" can stand for
  // an object nobody created. The integer cases sit just outside the 32-bit range: 2147483648 is
  // one above the largest int and -2147483649 one below the smallest.
  const BadCase cases[] = {
      {"5", "must be an object, got an integer"},
      {R"({"key": "U"})", R"(has no "at")"},
      {R"({"at": "soon", "key": "U"})", R"("at" must be a number, got a string)"},
      {R"({"at": -1, "key": "U"})", R"("at" must not be negative)"},
      {R"({"at": 1})", "has no action (joystick, key, pointer, invoke, set, place, read, focus or quit)"},
      {R"({"at": 1, "key": "U", "focus": true})", R"(has two actions, "key" and "focus")"},
      {R"({"at": 1, "key": "U", "position": [1, 2]})", R"(unknown key 'position' in a "key" step)"},
      {R"({"at": 1, "joystick": [2, 0]})", R"("joystick" values must lie in -1..1)"},
      {R"({"at": 1, "joystick": [1]})", R"("joystick" must be a list of 2 numbers, got a list of 1)"},
      {R"({"at": 1, "key": ""})", R"("key" must not be empty)"},
      {R"({"at": 1, "key": 7})", R"("key" must be a string, got an integer)"},
      {R"({"at": 1, "pointer": "tap"})", R"("pointer" must be "press" or "release")"},
      {R"({"at": 1, "pointer": "press"})", R"(a pointer press needs a "position")"},
      {R"({"at": 1, "invoke": "P", "call": "Bump"})", R"('P' must look like "Path:Type")"},
      {R"({"at": 1, "invoke": "P:ScriptProbe.count", "call": "Bump"})",
       R"('P:ScriptProbe.count' must look like "Path:Type")"},
      {R"({"at": 1, "invoke": ":ScriptProbe", "call": "Bump"})",
       R"(':ScriptProbe' must look like "Path:Type")"},
      {R"({"at": 1, "invoke": "P:Nope", "call": "Bump"})", "unknown component type 'Nope'"},
      {"{\"at\": 1, " + probe + ", \"call\": \"Jump\"}", "ScriptProbe has no operation 'Jump'"},
      {"{\"at\": 1, " + probe + "}", R"(an invoke needs a "call")"},
      {"{\"at\": 1, " + probe + R"(, "call": "Bump", "arg": 1})", "ScriptProbe.Bump takes no argument"},
      {"{\"at\": 1, " + probe + R"(, "call": "Add", "arg": [1]})",
       R"("arg" must be a bool, a number or a string, got a list)"},
      {R"({"at": 1, "set": "P:ScriptProbe.nope", "value": 1})", "ScriptProbe has no field 'nope'"},
      {R"({"at": 1, "set": "P:ScriptProbe.nope.level", "value": 1})",
       "ScriptProbe has no field 'nope.level'"},
      {R"({"at": 1, "set": "P:ScriptProbe.count"})", R"(a set needs a "value")"},
      {R"({"at": 1, "set": "P:ScriptProbe", "value": 1})",
       R"('P:ScriptProbe' must look like "Path:Type.field")"},
      {R"({"at": 1, "set": "P:ScriptProbe.count", "call": "Bump", "value": 1})",
       R"(unknown key 'call' in a "set" step)"},
      {R"({"at": 1, "place": "P:ScriptProbe", "position": [0, 0, 0]})",
       "\"place\" names an object, not a component: 'P:ScriptProbe'"},
      {R"({"at": 1, "place": "P", "position": [0, 0]})",
       R"("position" must be a list of 3 numbers, got a list of 2)"},
      {R"({"at": 1, "place": "P", "position": [0, "up", 0]})",
       R"("position"[1] must be a number, got a string)"},
      {R"({"at": 1, "place": "P"})", R"(a place needs a "position")"},
      {R"({"at": 1, "read": "P.rotation"})",
       R"('P.rotation' must look like "Path:Type.field", "Path.active" or "Path.position")"},
      {R"({"at": 1, "read": ".active"})",
       R"('.active' must look like "Path:Type.field", "Path.active" or "Path.position")"},
      {R"({"at": 1, "focus": "no"})", R"("focus" must be true or false, got a string)"},
      {R"({"at": 1, "quit": false})", R"("quit" must be true)"},
      // Numbers a double holds but a float or an int does not.
      {R"({"at": 1, "joystick": [1e39, 0]})", R"("joystick"[0] is out of range)"},
      {R"({"at": 1, "place": "P", "position": [0, -1e300, 0]})", R"("position"[1] is out of range)"},
      {"{\"at\": 1, " + probe + R"(, "call": "Add", "arg": 2147483648})",
       R"("arg" 2147483648 is out of range for an integer)"},
      {"{\"at\": 1, " + probe + R"(, "call": "Add", "arg": -2147483649})",
       R"("arg" -2147483649 is out of range for an integer)"},
      {"{\"at\": 1, " + probe + R"(, "call": "Add", "arg": 18446744073709551615})",
       R"("arg" 18446744073709551615 is out of range for an integer)"},
      {"{\"at\": 1, " + probe + R"(, "call": "Add", "arg": 1e39})", R"("arg" 1e+39 is out of range)"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.step);
    engine::Script script;
    // A value set beforehand, so that the check at the end can tell an untouched output from one
    // that was partly filled.
    script.file = "kept.json";
    std::string error;
    // A good step first: the message must count the bad one as step 1.
    EXPECT_FALSE(
        engine::ParseScript(R"([{"at": 0, "key": "A"}, )" + c.step + "]", "checks/s.json", script, &error));
    // Steps are counted from zero: the good key step is step 0 and the bad one step 1.
    EXPECT_EQ(error, "checks/s.json: step 1: " + c.problem);
    EXPECT_EQ(script.file, "kept.json") << "a bad file must leave the output alone";
  }
}

// Text nested this deep overflowed the stack in the JSON parser itself.
std::string Nested(int depth, const std::string& inner) {
  // Nested(2, "1") gives [[1]]. The brackets always balance, so depth is the only thing a parser
  // can object to.
  return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

TEST_F(ScriptParser, AFileThatIsNoListOfStepsSaysSo) {
  // The last two cases are valid JSON that is too deep. With the step list and the step object on
  // top, Nested(100) makes 102 levels, just past the limit, while 300000 shows that the depth is
  // refused before the parser recurses into it.
  const BadCase cases[] = {
      {"[{\"at\": 1,", "s.json: not valid JSON: "},
      {R"({"at": 1, "quit": true})", "s.json: expected a list of steps, got an object"},
      // Too large for a double: the JSON library throws its own range error for these.
      {R"([{"at": 0.1, "joystick": [1e400, 0]}])", "s.json: not valid JSON: "},
      {R"([{"at": -1e400, "key": "U"}])", "s.json: not valid JSON: "},
      {R"([{"at": 1, "set": "P:ScriptProbe.count", "value": -1e400}])", "s.json: not valid JSON: "},
      {"[{\"at\": 1, \"set\": \"P:ScriptProbe.label\", \"value\": " + Nested(300000, "1") + "}]",
       "s.json: not valid JSON: line 1: nested deeper than 100 levels"},
      {"[{\"at\": 1, \"set\": \"P:ScriptProbe.label\", \"value\": " + Nested(100, "1") + "}]",
       "s.json: not valid JSON: line 1: nested deeper than 100 levels"},
  };
  for (const BadCase& c : cases) {
    engine::Script script;
    std::string error;
    EXPECT_FALSE(engine::ParseScript(c.step, "s.json", script, &error));
    // rfind with position 0 can match only at the start, so this is a prefix test. It leaves room
    // for the JSON library's own wording after "not valid JSON: ".
    EXPECT_EQ(error.rfind(c.problem, 0), 0u) << error;
    // The library's text is passed on inside the message, which must still fit on one line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  engine::Script script;
  std::string error;
  // LoadScript reads from disk, so a missing file is reported with its path before there is text
  // to parse.
  EXPECT_FALSE(engine::LoadScript("/nonexistent/s.json", script, &error));
  EXPECT_EQ(error, "/nonexistent/s.json: cannot read the script");
}

TEST_F(ScriptParser, NestingUpToTheLimitAndBracketsInsideStringsAreAccepted) {
  // The step list itself is one level, the step object another: 98 more fit within 100.
  const std::string cases[] = {
      "[{\"at\": 1, \"set\": \"P:ScriptProbe.label\", \"value\": " + Nested(98, "1") + "}]",
      "[{\"at\": 1, \"key\": \"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"}]",
  };
  // The second text holds 500 opening brackets, an escaped quote and 500 opening braces, all
  // within one string. A depth count that looked inside strings, or took the escaped quote for the
  // end of one, would refuse it.
  for (const std::string& text : cases) {
    engine::Script script;
    std::string error;
    // Only the start of the error is printed, so a failure stays readable.
    EXPECT_TRUE(engine::ParseScript(text, "s.json", script, &error)) << error.substr(0, 200);
  }
}

// The sort by time must be stable. A and C are both at 2, B and D both at 1, so the result is B,
// D, A, C, with each pair still in file order.
TEST_F(ScriptParser, StepsRunInTimeOrderAndKeepFileOrderAmongEqualTimes) {
  engine::Script script;
  std::string error;
  ASSERT_TRUE(engine::ParseScript(
      R"([{"at": 2, "key": "A"}, {"at": 1, "key": "B"}, {"at": 2, "key": "C"}, {"at": 1, "key": "D"}])",
      "s.json", script, &error))
      << error;
  std::string order;
  std::vector<int> indices;
  for (const ScriptStep& s : script.steps) {
    order += s.name;
    // The index is the step's place in the file and does not change with sorting, which is why the
    // first step to run is still labelled step 1.
    indices.push_back(s.index);
  }
  EXPECT_EQ(order, "BDAC");
  EXPECT_EQ(indices, (std::vector<int>{1, 3, 0, 2}));
  EXPECT_EQ(engine::StepLabel(script, script.steps[0]), "s.json: step 1");
}

}  // namespace

#pragma once
// Scripts: timed steps that drive a run from the outside, so a run can be replayed exactly
// (tests, designers' checks, the report of a headless run).
//
// What it guarantees. A script file is a JSON array of steps; each step has `at` (seconds) and
// exactly one action. Parsing either gives every step, checked, or fails with one message that
// names the file, the step (counted from 0, like the array) and what is wrong; nothing of a bad
// file is kept. A file nesting deeper than kMaxDataDepth (100) levels, or holding a number
// no double holds, is not valid JSON here. Component types, their operations and their fields are checked
// against the registry here, so a misspelt name fails before the run starts; only what can change at run time
// (objects, the components on them, the values given to fields) is checked when the step runs (see
// ScriptRunner).
//
// What it assumes. Every type a script may name is registered before parsing (the app registers
// the game's types first). Paths are object paths from the scene root as in scene data:
// "Salon/WashChair" names an object, "Salon/WashChair:Skami" a component on it, and
// "Salon/WashChair:Skami.stats.level" a registered field (nested records by dots).
//
// The steps:
//   {"at": 1, "joystick": [x, y]}                          the joystick's value from then on
//   {"at": 1, "key": "U"}                                  down in that frame, up in the next
//   {"at": 1, "pointer": "press", "position": [px, py]}    primary pointer, screen pixels
//   {"at": 1, "pointer": "release"}                        ("position" optional on release)
//   {"at": 1, "invoke": "Path:Type", "call": "Op", "arg": 5}   a registered operation
//   {"at": 1, "set": "Path:Type.field", "value": 3}        a registered field
//   {"at": 1, "place": "Path", "position": [x, y, z]}      moves an object
//   {"at": 1, "read": "Path:Type.field"}                   or "Path.active", "Path.position"
//   {"at": 1, "focus": false}                              a focus change
//   {"at": 1, "quit": true}                                ends the run, focus lost first
//
// The data. Steps are kept sorted by `at`, file order among equal times, each remembering its
// index in the file for messages. A step is one flat struct: a handful of steps per script
// does not call for anything cleverer.
//
//   engine::Script script;
//   std::string error;
//   if (!engine::LoadScript("checks/build.json", script, &error)) Fail(error);
//   world.Service<engine::ScriptRunner>().SetScript(std::move(script));
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"

namespace engine {

enum class ScriptAction : uint8_t {
  Joystick,
  Key,
  PointerPress,
  PointerRelease,
  Invoke,
  Set,
  Place,
  Read,
  Focus,
  Quit,
};

// "Salon/Chair:Skami.stats.level" taken apart. Without a type, `member` is "active" or
// "position" (reads) or empty (place).
struct ScriptTarget {
  std::string text;    // as written: messages and reads quote it
  std::string object;  // "Salon/Chair"
  std::string type;    // "Skami"
  std::string member;  // "stats.level"
};

struct ScriptStep {
  int index = 0;  // position in the file's array
  double at = 0;
  ScriptAction action = ScriptAction::Quit;
  ScriptTarget target;    // invoke, set, place, read
  std::string name;       // the key of a key step, the operation of an invoke
  Vec2 point{0.0f};       // joystick value or pointer position
  bool hasPoint = false;  // a release may leave the pointer where it is
  Vec3 position{0.0f};    // place
  bool flag = false;      // focus
  OpArg arg;              // invoke
  nlohmann::json value;   // set
};

struct Script {
  std::string file;  // named in every message
  std::vector<ScriptStep> steps;
};

// False with one message ("<file>: step 3: ...") when the text is not a good script.
bool ParseScript(std::string_view text, const std::string& file, Script& out, std::string* error);
// Reads and parses a file; the message names the file when it cannot be read.
bool LoadScript(const std::string& path, Script& out, std::string* error);

// "<file>: step 3", the prefix of every message about a step.
std::string StepLabel(const Script& script, const ScriptStep& step);

}  // namespace engine

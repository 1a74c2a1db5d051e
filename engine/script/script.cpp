/*
 * Turns the JSON text of a script into checked steps sorted by time. LoadScript reads the file and
 * passes its text to ParseScript, which runs ParseStep on each array element; that finds the
 * action, then checks its values with the small helpers and its names against the global registry,
 * which must be filled by then. A helper reports a problem by throwing through Bad, and
 * ParseScript catches it and adds file and step. Steps gather in a local script, so a failure
 * leaves the caller's as it was.
 */
#include "engine/script/script.hpp"
#include "engine/core/read_file.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/field_codec.hpp"

namespace engine {

namespace {

using Json = nlohmann::json;

// Thrown inside one step; the caller puts the file and step in front.
struct StepError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Never returns, so the code after a check may rely on it, and Argument can end in this call
// without a return value.
[[noreturn]] void Bad(const std::string& problem) { throw StepError(problem); }

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Each action's key and the other keys it may carry besides "at".
struct ActionKeys {
  const char* key;
  std::vector<std::string> extras;
};
// Built once, on the first call, and never changed, so the reference FindAction returns stays
// valid. An action listed here without its own branch in ParseStep would fall into the last one
// and be parsed as a quit.
const std::vector<ActionKeys>& Actions() {
  static const std::vector<ActionKeys> actions{
      {"joystick", {}},
      {"key", {}},
      {"pointer", {"position"}},
      {"invoke", {"call", "arg"}},
      {"set", {"value"}},
      {"place", {"position"}},
      {"read", {}},
      {"focus", {}},
      {"quit", {}},
  };
  return actions;
}

// Returns a double although the limit is float's: `at` keeps its precision, while Numbers narrows
// the result. The negated comparison below also refuses a NaN, which a plain `>` test would let
// through.
double Number(const Json& j, const std::string& what) {
  if (!j.is_number()) Bad(what + " must be a number, got " + JsonTypeName(j));
  const double v = j.get<double>();
  // Positions and stick values are floats: a larger number has no float to become.
  if (!(std::abs(v) <= std::numeric_limits<float>::max())) Bad(what + " is out of range");
  return v;
}

template <int N>
glm::vec<N, float> Numbers(const Json& j, const std::string& what) {
  // The size must match exactly before the loop indexes the list: [1, 2, 3] for a joystick fails
  // instead of losing its 3.
  if (!j.is_array() || static_cast<int>(j.size()) != N)
    Bad(what + " must be a list of " + std::to_string(N) + " numbers, got " + JsonTypeName(j) +
        (j.is_array() ? " of " + std::to_string(j.size()) : std::string()));
  glm::vec<N, float> v(0.0f);
  for (int i = 0; i < N; ++i) v[i] = static_cast<float>(Number(j[i], what + "[" + std::to_string(i) + "]"));
  return v;
}

std::string String(const Json& j, const std::string& what) {
  if (!j.is_string()) Bad(what + " must be a string, got " + JsonTypeName(j));
  if (j.get<std::string>().empty()) Bad(what + " must not be empty");
  return j.get<std::string>();
}

const TypeInfo& ComponentType(const std::string& type) {
  const TypeInfo* info = Registry::Global().Find(type);
  if (!info || info->kind != TypeKind::Component) Bad("unknown component type " + Quote(type));
  return *info;
}

// "Path:Type" (member empty) or "Path:Type.field".
ScriptTarget ComponentTarget(const std::string& text, bool wantsField) {
  const std::string form = wantsField ? "\"Path:Type.field\"" : "\"Path:Type\"";
  // The last colon ends the object's path and the first dot after it ends the type.
  // "Salon/WashChair:Skami.stats.level" gives object "Salon/WashChair", type "Skami" and member
  // "stats.level"; dots before the colon stay in the path.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) Bad(Quote(text) + " must look like " + form);
  ScriptTarget t{text, text.substr(0, colon), text.substr(colon + 1), {}};
  const size_t dot = t.type.find('.');
  if (dot != std::string::npos) {
    t.member = t.type.substr(dot + 1);
    t.type = t.type.substr(0, dot);
  }
  if (t.type.empty() || (wantsField && t.member.empty()) || (!wantsField && dot != std::string::npos))
    Bad(Quote(text) + " must look like " + form);
  const TypeInfo& info = ComponentType(t.type);
  // Only the first name of a nested member is looked up, "stats" for "stats.level"; the deeper
  // names are first used when the step runs.
  if (wantsField && !info.FindField(t.member.substr(0, t.member.find('.'))))
    Bad(t.type + " has no field " + Quote(t.member));
  return t;
}

// A colon anywhere makes this a component target. Otherwise the last dot splits off the member, so
// object names may hold dots: "Salon/No. 2.active" gives "Salon/No. 2" and "active". A dot at
// index 0 leaves no object and is refused.
ScriptTarget ReadTarget(const std::string& text) {
  if (text.find(':') != std::string::npos) return ComponentTarget(text, true);
  const size_t dot = text.rfind('.');
  const std::string member = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (dot == 0 || (member != "active" && member != "position"))
    Bad(Quote(text) + " must look like \"Path:Type.field\", \"Path.active\" or \"Path.position\"");
  return {text, text.substr(0, dot), {}, member};
}

OpArg Argument(const Json& j) {
  if (j.is_boolean()) return j.get<bool>();
  // The JSON parser stores non-negative integers as unsigned and negative ones as signed, so each
  // has its own range test before narrowing. 5 and -5 become ints, 3000000000 is refused instead
  // of wrapping, and 5.0 is no integer here and becomes a float below.
  if (j.is_number_integer()) {
    if (!j.is_number_unsigned() && j.get<int64_t>() >= std::numeric_limits<int>::min() &&
        j.get<int64_t>() <= std::numeric_limits<int>::max())
      return j.get<int>();
    if (j.is_number_unsigned() && j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max()))
      return j.get<int>();
    Bad("\"arg\" " + j.dump() + " is out of range for an integer");
  }
  if (j.is_number()) {
    if (!(std::abs(j.get<double>()) <= std::numeric_limits<float>::max()))
      Bad("\"arg\" " + j.dump() + " is out of range");
    return j.get<float>();
  }
  if (j.is_string()) return j.get<std::string>();
  Bad(std::string("\"arg\" must be a bool, a number or a string, got ") + JsonTypeName(j));
}

// The step's one action and the keys allowed with it.
const ActionKeys& FindAction(const Json& j) {
  const ActionKeys* found = nullptr;
  // Goes through the whole table instead of stopping at the first match; otherwise a step with two
  // actions would silently run whichever is listed first.
  for (const ActionKeys& a : Actions()) {
    if (!j.contains(a.key)) continue;
    if (found) Bad(std::string("has two actions, \"") + found->key + "\" and \"" + a.key + "\"");
    found = &a;
  }
  if (!found) Bad("has no action (joystick, key, pointer, invoke, set, place, read, focus or quit)");
  // A stray or misspelt key fails instead of being ignored: "value" is accepted in a set step but
  // refused in a read.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "at" || k == found->key) continue;
    if (std::find(found->extras.begin(), found->extras.end(), k) != found->extras.end()) continue;
    Bad("unknown key " + Quote(k) + " in a \"" + found->key + "\" step");
  }
  return *found;
}

ScriptStep ParseStep(const Json& j, int index) {
  if (!j.is_object()) Bad(std::string("must be an object, got ") + JsonTypeName(j));
  ScriptStep s;
  s.index = index;
  // The JSON library's const operator[] requires the key to exist, so every lookup in this
  // function follows a contains() check; FindAction makes the one for the action's key.
  if (!j.contains("at")) Bad("has no \"at\"");
  s.at = Number(j["at"], "\"at\"");
  if (s.at < 0) Bad("\"at\" must not be negative");
  const std::string key = FindAction(j).key;
  const Json& v = j[key];
  if (key == "joystick") {
    s.action = ScriptAction::Joystick;
    s.point = Numbers<2>(v, "\"joystick\"");
    // Each axis is limited on its own: [1, 1] passes although its length is about 1.41.
    if (std::abs(s.point.x) > 1 || std::abs(s.point.y) > 1) Bad("\"joystick\" values must lie in -1..1");
  } else if (key == "key") {
    s.action = ScriptAction::Key;
    s.name = String(v, "\"key\"");
  } else if (key == "pointer") {
    const std::string what = v.is_string() ? v.get<std::string>() : "";
    if (what == "press") {
      s.action = ScriptAction::PointerPress;
      if (!j.contains("position")) Bad("a pointer press needs a \"position\"");
    } else if (what == "release") {
      s.action = ScriptAction::PointerRelease;
    } else {
      Bad("\"pointer\" must be \"press\" or \"release\"");
    }
    if (j.contains("position")) {
      s.point = Numbers<2>(j["position"], "\"position\"");
      s.hasPoint = true;
    }
  } else if (key == "invoke") {
    s.action = ScriptAction::Invoke;
    s.target = ComponentTarget(String(v, "\"invoke\""), false);
    if (!j.contains("call")) Bad("an invoke needs a \"call\"");
    s.name = String(j["call"], "\"call\"");
    const OperationInfo* op = ComponentType(s.target.type).FindOperation(s.name);
    if (!op) Bad(s.target.type + " has no operation " + Quote(s.name));
    if (j.contains("arg")) {
      if (!op->takesArgument) Bad(s.target.type + "." + s.name + " takes no argument");
      s.arg = Argument(j["arg"]);
    }
  } else if (key == "set") {
    s.action = ScriptAction::Set;
    s.target = ComponentTarget(String(v, "\"set\""), true);
    if (!j.contains("value")) Bad("a set needs a \"value\"");
    s.value = j["value"];
  } else if (key == "place") {
    s.action = ScriptAction::Place;
    const std::string path = String(v, "\"place\"");
    if (path.find(':') != std::string::npos)
      Bad("\"place\" names an object, not a component: " + Quote(path));
    s.target = {path, path, {}, {}};
    if (!j.contains("position")) Bad("a place needs a \"position\"");
    s.position = Numbers<3>(j["position"], "\"position\"");
  } else if (key == "read") {
    s.action = ScriptAction::Read;
    s.target = ReadTarget(String(v, "\"read\""));
  } else if (key == "focus") {
    s.action = ScriptAction::Focus;
    if (!v.is_boolean()) Bad(std::string("\"focus\" must be true or false, got ") + JsonTypeName(v));
    s.flag = v.get<bool>();
  } else {
    s.action = ScriptAction::Quit;
    if (!v.is_boolean() || !v.get<bool>()) Bad("\"quit\" must be true");
  }
  return s;
}

}  // namespace

// Uses the step's place in the file, not in the sorted list, so the number leads back to the right
// array element.
std::string StepLabel(const Script& script, const ScriptStep& step) {
  return script.file + ": step " + std::to_string(step.index);
}

bool ParseScript(std::string_view text, const std::string& file, Script& out, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = OneLine(file + ": " + message);
    return false;
  };
  Json j;
  if (std::string problem; !ParseDataText(text, j, &problem)) return fail("not valid JSON: " + problem);
  if (!j.is_array()) return fail(std::string("expected a list of steps, got ") + JsonTypeName(j));
  Script script;
  script.file = file;
  for (size_t i = 0; i < j.size(); ++i) {
    try {
      script.steps.push_back(ParseStep(j[i], static_cast<int>(i)));
    } catch (const StepError& e) {
      return fail("step " + std::to_string(i) + ": " + e.what());
    }
  }
  // ScriptRunner stops at the first step not yet due, so times must ascend. A stable sort keeps
  // file order among equals: steps at 2, 1 and 1 come out as indices 1, 2, 0.
  std::stable_sort(script.steps.begin(), script.steps.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
  out = std::move(script);
  return true;
}

bool LoadScript(const std::string& path, Script& out, std::string* error) {
  const std::optional<std::string> text = ReadWholeFile(path);
  if (!text) {
    if (error) *error = path + ": cannot read the script";
    return false;
  }
  return ParseScript(*text, path, out, error);
}

}  // namespace engine

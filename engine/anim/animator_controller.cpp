/*
 * Turns controller JSON into an AnimatorController whose parts refer to each other by index, and
 * stops at the first problem. Load reads the file and hands the text to Parse, which builds a JSON
 * tree and runs AnimatorControllerBuilder over it. The helpers throw DataError with the path of
 * the bad value, and Parse turns that into the caller's error text. Parameters are read before
 * states and states before transitions, because each later part looks up names in the earlier
 * ones.
 */
#include "engine/anim/animator_controller.hpp"
#include "engine/core/read_file.hpp"

#include "engine/core/field_codec.hpp"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

using Json = nlohmann::json;

// Written as a transition's "from", this means the transition may start in whichever state is
// playing. ReadState refuses it as a state name.
constexpr std::string_view kAnyStateName = "AnyState";

// Thrown inside the loader only; Parse turns it into the one message its caller gets.
struct DataError {
  // Where the bad value sits, such as transitions[2].conditions[0]; empty for the root itself.
  std::string path;
  std::string problem;
};

// The root has an empty path, so its members come out as "states" and not ".states".
std::string Member(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string Element(const std::string& path, size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string TypeName(const Json& v) {
  // Must come before is_number, which is also true for integers.
  if (v.is_number_integer()) return "an integer";
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a string";
  if (v.is_boolean()) return "a boolean";
  if (v.is_array()) return "an array";
  if (v.is_object()) return "an object";
  return "null";
}

[[noreturn]] void WrongType(const Json& v, const std::string& path, std::string_view expected) {
  throw DataError{path, "expected " + std::string(expected) + ", found " + TypeName(v)};
}

// Build runs under a handler for DataError alone, so the Expect helpers test the type before
// calling get, whose own type error would pass that handler by.
const Json& ExpectObject(const Json& v, const std::string& path) {
  if (!v.is_object()) WrongType(v, path, "an object");
  return v;
}

const Json& ExpectArray(const Json& v, const std::string& path) {
  if (!v.is_array()) WrongType(v, path, "an array");
  return v;
}

std::string ExpectString(const Json& v, const std::string& path) {
  if (!v.is_string()) WrongType(v, path, "a string");
  return v.get<std::string>();
}

std::string ExpectName(const Json& v, const std::string& path) {
  std::string s = ExpectString(v, path);
  if (s.empty()) throw DataError{path, "must not be empty"};
  return s;
}

double ExpectNumber(const Json& v, const std::string& path) {
  if (!v.is_number()) WrongType(v, path, "a number");
  // Every number here is stored as a float; past a float's range the conversion is undefined.
  if (!(std::abs(v.get<double>()) <= double(FLT_MAX))) throw DataError{path, "number out of range"};
  return v.get<double>();
}

bool ExpectBool(const Json& v, const std::string& path) {
  if (!v.is_boolean()) WrongType(v, path, "a boolean");
  return v.get<bool>();
}

int ExpectInt(const Json& v, const std::string& path) {
  if (!v.is_number_integer()) WrongType(v, path, "an integer");
  // nlohmann keeps non-negative integers as unsigned, so those are compared unsigned: read as
  // int64_t, 18446744073709551615 would turn into -1 and pass. The signed branch then covers
  // negative values. 3000000000 is refused here instead of wrapping in the conversion to int.
  if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(INT_MAX)
                             : (v.get<int64_t>() > INT_MAX || v.get<int64_t>() < INT_MIN)) {
    throw DataError{path, "integer out of range"};
  }
  return v.get<int>();
}

// The pointer leads into obj and lives only as long as the JSON tree. A field written as null
// counts as present, so it fails the caller's type check instead of being taken as left out.
const Json* Optional(const Json& obj, std::string_view key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

const Json& Required(const Json& obj, std::string_view key, const std::string& path) {
  const Json* v = Optional(obj, key);
  if (!v) throw DataError{Member(path, key), "missing field"};
  return *v;
}

// Refuses misspelt keys; a mistyped optional field would otherwise just leave its default in
// force. The object check must come first, since key() is only valid on objects.
void CheckFields(const Json& obj, const std::string& path, std::initializer_list<std::string_view> known) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
      throw DataError{Member(path, it.key()), "unknown field"};
    }
  }
}

// nlohmann reports the byte offset just past the offending character; designers think in
// lines and columns.
std::string LineColumn(const std::string& text, size_t byte) {
  size_t end = std::min(byte, text.size());
  size_t line = 1, column = 1;
  for (size_t i = 0; i + 1 < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Strips nlohmann's own "[json.exception...] parse error at ...: " prefix, keeping the detail.
std::string SyntaxDetail(const std::string& what) {
  size_t column = what.find("column ");
  // The search starts at "column " so that it finds the colon after the position. With no position
  // in the text it takes the first colon, and with no colon at all the whole text is kept.
  size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
  std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
  return detail.find("syntax error") == std::string::npos ? "syntax error: " + detail : detail;
}

}  // namespace

// Fills in a controller that Parse has just made, writing its fields directly. A throw leaves that
// controller half filled, which does no harm because Parse then drops it and returns null.
class AnimatorControllerBuilder {
 public:
  explicit AnimatorControllerBuilder(AnimatorController& c) : c_(c) {}

  void Build(const Json& root) {
    ExpectObject(root, "");
    CheckFields(root, "", {"parameters", "entry", "states", "transitions"});
    if (const Json* params = Optional(root, "parameters")) ReadParameters(*params, "parameters");
    ReadStates(Required(root, "states", ""), "states");
    std::string entry = ExpectName(Required(root, "entry", ""), "entry");
    // Looked up only after all states are in, so the entry may name a state anywhere in the list.
    c_.entryState_ = c_.FindState(entry);
    if (c_.entryState_ < 0) throw DataError{"entry", "unknown state " + Quoted(entry)};
    if (const Json* trs = Optional(root, "transitions")) ReadTransitions(*trs, "transitions");
  }

 private:
  void ReadParameters(const Json& arr, const std::string& path) {
    ExpectArray(arr, path);
    for (size_t i = 0; i < arr.size(); ++i) {
      std::string p = Element(path, i);
      const Json& o = ExpectObject(arr[i], p);
      CheckFields(o, p, {"name", "type", "default"});
      AnimParameter param;
      param.name = ExpectName(Required(o, "name", p), Member(p, "name"));
      // The parameter is added at the end of the loop body, so this search sees only earlier ones
      // and the error points at the second use of a name.
      if (c_.FindParameter(param.name) >= 0) {
        throw DataError{Member(p, "name"), "duplicate parameter " + Quoted(param.name)};
      }
      std::string type = ExpectString(Required(o, "type", p), Member(p, "type"));
      if (type == "float")
        param.type = AnimParamType::Float;
      else if (type == "bool")
        param.type = AnimParamType::Bool;
      else if (type == "int")
        param.type = AnimParamType::Int;
      else if (type == "trigger")
        param.type = AnimParamType::Trigger;
      else
        throw DataError{Member(p, "type"), "unknown type " + Quoted(type) + " (float, bool, int or trigger)"};
      // The default must match the declared type. A float takes 1 as well as 1.0, but an int
      // refuses 1.0. Without the field, AnimParameter's own initial value stands.
      if (const Json* d = Optional(o, "default")) {
        std::string dp = Member(p, "default");
        switch (param.type) {
          case AnimParamType::Float:
            param.defaultFloat = float(ExpectNumber(*d, dp));
            break;
          case AnimParamType::Int:
            param.defaultInt = ExpectInt(*d, dp);
            break;
          case AnimParamType::Bool:
            param.defaultBool = ExpectBool(*d, dp);
            break;
          case AnimParamType::Trigger:
            throw DataError{dp, "a trigger has no default"};
        }
      }
      c_.parameters_.push_back(std::move(param));
    }
  }

  void ReadStates(const Json& arr, const std::string& path) {
    ExpectArray(arr, path);
    if (arr.empty()) throw DataError{path, "a controller needs at least one state"};
    // Each state is stored before the next is read; the duplicate check in ReadState depends on
    // that.
    for (size_t i = 0; i < arr.size(); ++i) c_.states_.push_back(ReadState(arr[i], Element(path, i)));
  }

  AnimStateDef ReadState(const Json& v, const std::string& p) {
    const Json& o = ExpectObject(v, p);
    CheckFields(o, p, {"name", "pose", "clip", "speed", "speedParameter", "events"});
    AnimStateDef s;
    s.name = ExpectName(Required(o, "name", p), Member(p, "name"));
    if (s.name == kAnyStateName) throw DataError{Member(p, "name"), "\"AnyState\" is reserved"};
    if (c_.FindState(s.name) >= 0) throw DataError{Member(p, "name"), "duplicate state " + Quoted(s.name)};
    s.pose = ExpectName(Required(o, "pose", p), Member(p, "pose"));
    // Read before the events, whose times are checked against this clip's duration.
    s.clip = ReadClip(Required(o, "clip", p), Member(p, "clip"));
    if (const Json* sp = Optional(o, "speed")) {
      s.speed = float(ExpectNumber(*sp, Member(p, "speed")));
      // Zero is allowed.
      if (!(s.speed >= 0)) throw DataError{Member(p, "speed"), "must not be negative"};
    }
    if (const Json* sp = Optional(o, "speedParameter")) {
      std::string sp_path = Member(p, "speedParameter");
      s.speedParameter =
          ParameterOfType(ExpectName(*sp, sp_path), sp_path, {AnimParamType::Float}, "a float");
    }
    if (const Json* ev = Optional(o, "events")) {
      std::string ep = Member(p, "events");
      ExpectArray(*ev, ep);
      for (size_t i = 0; i < ev->size(); ++i) s.events.push_back(ReadEvent((*ev)[i], Element(ep, i), s.clip));
      // Puts events in time order whatever their order in the file. The sort is stable, so events
      // at the same moment keep file order: 0.5, 0.2, 0.5 becomes 0.2 and then the two 0.5 events
      // as written.
      std::stable_sort(s.events.begin(), s.events.end(),
                       [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    }
    return s;
  }

  AnimClip ReadClip(const Json& v, const std::string& p) {
    const Json& o = ExpectObject(v, p);
    CheckFields(o, p, {"name", "duration", "loop"});
    AnimClip clip;
    clip.name = ExpectName(Required(o, "name", p), Member(p, "name"));
    clip.duration = float(ExpectNumber(Required(o, "duration", p), Member(p, "duration")));
    // Tested after the conversion to float, so a tiny value such as 1e-50, which becomes 0 as a
    // float, is refused too.
    if (!(clip.duration > 0) || !std::isfinite(clip.duration)) {
      throw DataError{Member(p, "duration"), "must be a positive number of seconds"};
    }
    if (const Json* l = Optional(o, "loop")) clip.loop = ExpectBool(*l, Member(p, "loop"));
    return clip;
  }

  AnimEvent ReadEvent(const Json& v, const std::string& p, const AnimClip& clip) {
    const Json& o = ExpectObject(v, p);
    CheckFields(o, p, {"time", "operation", "argument"});
    AnimEvent e;
    e.time = float(ExpectNumber(Required(o, "time", p), Member(p, "time")));
    // Both ends count as on the clip: on a 1 s clip, 0 and 1 pass and 1.2 does not. Time and
    // duration are both floats by now, so an event written with the same number as the duration
    // compares equal.
    if (!(e.time >= 0 && e.time <= clip.duration)) {
      std::ostringstream msg;
      msg << "must lie on the clip, 0 to " << clip.duration << " s";
      throw DataError{Member(p, "time"), msg.str()};
    }
    // Not checked against the registered operations: a name that no component offers loads without
    // an error and goes unheard when it fires.
    e.operation = ExpectName(Required(o, "operation", p), Member(p, "operation"));
    if (const Json* a = Optional(o, "argument")) {
      // Integers are tested first because is_number accepts them too. So 2 arrives at the
      // operation as an int and 2.0 as a float.
      if (a->is_number_integer())
        e.argument = ExpectInt(*a, Member(p, "argument"));
      else if (a->is_number())
        e.argument = float(ExpectNumber(*a, Member(p, "argument")));
      else if (a->is_string())
        e.argument = a->get<std::string>();
      else
        WrongType(*a, Member(p, "argument"), "an integer, a number or a string");
    }
    return e;
  }

  void ReadTransitions(const Json& arr, const std::string& path) {
    ExpectArray(arr, path);
    for (size_t i = 0; i < arr.size(); ++i) {
      AnimTransition t = ReadTransition(arr[i], Element(path, i));
      // Taken before the push_back below, so it is the place the transition is about to get: the
      // third one gets 2. States and the AnyState list hold these indices in file order, so
      // reordering transitions_ later would break them.
      int index = int(c_.transitions_.size());
      if (t.from == AnimTransition::kAnyState)
        c_.anyStateTransitions_.push_back(index);
      else
        c_.states_[t.from].transitions.push_back(index);
      c_.transitions_.push_back(std::move(t));
    }
  }

  AnimTransition ReadTransition(const Json& v, const std::string& p) {
    const Json& o = ExpectObject(v, p);
    CheckFields(o, p, {"from", "to", "conditions", "exitTime", "blend", "toSelf"});
    AnimTransition t;
    std::string from = ExpectName(Required(o, "from", p), Member(p, "from"));
    // For AnyState, t.from keeps its initial value, and the comparisons with kAnyState below and
    // in ReadTransitions rely on that.
    if (from != kAnyStateName) {
      t.from = c_.FindState(from);
      if (t.from < 0) throw DataError{Member(p, "from"), "unknown state " + Quoted(from)};
    }
    std::string to = ExpectName(Required(o, "to", p), Member(p, "to"));
    // No state can be called AnyState, so using it as a target ends in the unknown state error.
    t.to = c_.FindState(to);
    if (t.to < 0) throw DataError{Member(p, "to"), "unknown state " + Quoted(to)};
    if (const Json* conds = Optional(o, "conditions")) {
      std::string cp = Member(p, "conditions");
      ExpectArray(*conds, cp);
      for (size_t i = 0; i < conds->size(); ++i)
        t.conditions.push_back(ReadCondition((*conds)[i], Element(cp, i)));
    }
    if (const Json* et = Optional(o, "exitTime")) {
      std::string ep = Member(p, "exitTime");
      if (t.from == AnimTransition::kAnyState)
        throw DataError{ep, "a transition from AnyState has no exit time"};
      t.hasExitTime = true;
      t.exitTime = float(ExpectNumber(*et, ep));
      if (!(t.exitTime >= 0) || !std::isfinite(t.exitTime)) throw DataError{ep, "must not be negative"};
      // Exit time is measured in clip lengths, not seconds: 1 is the end of the clip. A looping
      // clip may therefore use 1.5, while one that plays once may not. The AnyState case has
      // already thrown, so t.from is a valid index here.
      if (!c_.states_[t.from].clip.loop && t.exitTime > 1) {
        throw DataError{ep, "beyond the end of a clip that does not loop: it would never fire"};
      }
    }
    if (const Json* b = Optional(o, "blend")) {
      t.blendDuration = float(ExpectNumber(*b, Member(p, "blend")));
      if (!(t.blendDuration >= 0)) throw DataError{Member(p, "blend"), "must not be negative"};
    }
    if (const Json* ts = Optional(o, "toSelf")) {
      // The field is refused for its presence alone, even when it is false. A named state goes
      // back to itself by giving the same name in "from" and "to".
      if (t.from != AnimTransition::kAnyState) {
        throw DataError{Member(p, "toSelf"), "only a transition from AnyState takes toSelf"};
      }
      t.toSelf = ExpectBool(*ts, Member(p, "toSelf"));
    }
    // It would fire on every evaluation and pin the animator to its target.
    if (t.from == AnimTransition::kAnyState && t.conditions.empty()) {
      throw DataError{p, "a transition from AnyState needs a condition"};
    }
    return t;
  }

  AnimCondition ReadCondition(const Json& v, const std::string& p) {
    const Json& o = ExpectObject(v, p);
    AnimCondition c;
    // The presence of "trigger" picks between two forms of condition. In this form it must stand
    // alone, so adding "equals" beside it is reported as an unknown field.
    if (const Json* trig = Optional(o, "trigger")) {
      CheckFields(o, p, {"trigger"});
      std::string tp = Member(p, "trigger");
      c.kind = AnimConditionKind::Trigger;
      c.parameter = ParameterOfType(ExpectName(*trig, tp), tp, {AnimParamType::Trigger}, "a trigger");
      return c;
    }
    CheckFields(o, p, {"parameter", "greater", "less", "equals"});
    std::string pp = Member(p, "parameter");
    std::string name = ExpectName(Required(o, "parameter", p), pp);
    const Json* greater = Optional(o, "greater");
    const Json* less = Optional(o, "less");
    const Json* equals = Optional(o, "equals");
    // Each pointer adds 1 when its field is present, so none gives 0, "greater" with "less" gives
    // 2, and both are refused.
    int tests = (greater != nullptr) + (less != nullptr) + (equals != nullptr);
    if (tests != 1) throw DataError{p, "needs exactly one of \"greater\", \"less\" or \"equals\""};
    if (greater || less) {
      c.kind = greater ? AnimConditionKind::Greater : AnimConditionKind::Less;
      c.parameter =
          ParameterOfType(name, pp, {AnimParamType::Float, AnimParamType::Int}, "a float or an int");
      // The threshold is a float even when the parameter is an int, so an int may be compared with
      // 2.5.
      c.threshold = float(ExpectNumber(*(greater ? greater : less), Member(p, greater ? "greater" : "less")));
      return c;
    }
    c.parameter = ParameterOfType(name, pp, {AnimParamType::Bool, AnimParamType::Int}, "a bool or an int");
    std::string ep = Member(p, "equals");
    // The declared type decides how the value is read: a bool parameter takes true or false but
    // not 1, and an int takes 1 but not 1.0. Floats were refused just above, as they have no
    // equality test.
    if (c_.parameters_[c.parameter].type == AnimParamType::Bool) {
      c.kind = AnimConditionKind::BoolEquals;
      c.boolValue = ExpectBool(*equals, ep);
    } else {
      c.kind = AnimConditionKind::IntEquals;
      c.intValue = ExpectInt(*equals, ep);
    }
    return c;
  }

  // Turns a name into an index into parameters_, after checking that the type is one of `types`.
  // The index stays right because nothing is added to or moved in that list once ReadParameters is
  // done. `what` ends the error sentence, as in "is not a trigger".
  int ParameterOfType(const std::string& name, const std::string& path,
                      std::initializer_list<AnimParamType> types, std::string_view what) {
    int index = c_.FindParameter(name);
    if (index < 0) throw DataError{path, "unknown parameter " + Quoted(name)};
    AnimParamType type = c_.parameters_[index].type;
    if (std::find(types.begin(), types.end(), type) == types.end()) {
      throw DataError{path, "parameter " + Quoted(name) + " is not " + std::string(what)};
    }
    return index;
  }

  AnimatorController& c_;
};

// Gives the index, or -1 when there is none, which callers must test before indexing. The builder
// also calls this while the list is still growing, and then it sees only what has been added so
// far.
int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i) {
    if (parameters_[i].name == name) return int(i);
  }
  return -1;
}

// Names are unique after loading, so the first match is the only one.
int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return int(i);
  }
  return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const std::string& jsonText,
                                                                    const std::string& sourceName,
                                                                    std::string* error) {
  // Returns null for every failure path, and writes the message only if the caller passed
  // somewhere to put it.
  auto fail = [error](std::string message) {
    if (error) *error = std::move(message);
    return nullptr;
  };
  Json root;
  // Looks at the raw text, so anything it objects to is turned away before the parser sees it.
  if (std::string deep = DataDepthProblem(jsonText); !deep.empty()) return fail(sourceName + ": " + deep);
  try {
    root = Json::parse(jsonText);
  } catch (const Json::parse_error& e) {
    // This handler must stay ahead of the general one, as the first match wins and only a parse
    // error carries a byte offset.
    return fail(sourceName + ": " + LineColumn(jsonText, e.byte) + ": " + SyntaxDetail(e.what()));
  } catch (const Json::exception& e) {
    return fail(sourceName + ": " + e.what());  // a number too large for a double
  }
  auto controller = std::make_shared<AnimatorController>();
  // The file name without folder or extension: animators/cat.json gives "cat".
  controller->name_ = std::filesystem::path(sourceName).stem().string();
  try {
    AnimatorControllerBuilder(*controller).Build(root);
  } catch (const DataError& e) {
    return fail(OneLine(sourceName + ": " + (e.path.empty() ? std::string("(top level)") : e.path) + ": " +
                        e.problem));
  }
  // Becomes a pointer to const on return, so the animators sharing the controller cannot change it
  // through that pointer.
  return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& filePath,
                                                                   std::string* error) {
  const std::optional<std::string> text = ReadWholeFile(filePath);
  if (!text) {
    if (error) *error = filePath + ": cannot open the file";
    return nullptr;
  }
  // The path doubles as the source name, so it opens each error message and gives the controller
  // its name.
  return Parse(*text, filePath, error);
}

}  // namespace engine

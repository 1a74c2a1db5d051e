/*
 * Keeps a table of named types with their fields and operations, and uses it to create objects,
 * call operations by name and move values between JSON and live objects. Add fills the table; the
 * create functions stamp each new object with its entry, which TypeOf looks at before falling back
 * to a lookup by C++ type. While JSON is read, a LoadContext tracks the current place, so that a
 * failure thrown anywhere below can name it. References to other objects wait in the context's
 * list until ResolveRefs assigns them, so that call belongs after the reading, once the objects
 * they name exist.
 */
#include "engine/core/registry.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_set>

#include <spdlog/spdlog.h>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"

namespace engine {

// The pointer goes into `fields`, so it lasts only until that list changes; registering the type
// again clears it. Keep the TypeInfo rather than the FieldInfo when holding on to something.
const FieldInfo* TypeInfo::FindField(const std::string& field) const {
  for (const auto& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(const std::string& operation) const {
  for (const auto& o : operations)
    if (o.name == operation) return &o;
  return nullptr;
}

// Built on the first call, so code that registers types during static initialisation finds it
// ready whatever the order of the source files.
Registry& Registry::Global() {
  static Registry registry;
  return registry;
}

TypeInfo& Registry::Add(std::string name, TypeKind kind, std::type_index type) {
  // Registering twice (several worlds in one test process) refreshes the entry.
  if (auto it = byName_.find(name); it != byName_.end()) {
    // The entry is refilled in place rather than replaced, because components and assets made
    // earlier hold a pointer to it.
    TypeInfo& info = *it->second;
    info.fields.clear();
    info.operations.clear();
    info.kind = kind;
    info.type = type;
    byType_[type] = &info;
    return info;
  }
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->kind = kind;
  info->type = type;
  // The entry lives on the heap behind a unique_ptr, so this address stays good when `types_`
  // grows. Both maps and the caller keep plain pointers to it, and `types_` is the owner.
  TypeInfo& ref = *info;
  types_.push_back(std::move(info));
  byName_[name] = &ref;
  byType_[type] = &ref;
  return ref;
}

const TypeInfo* Registry::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// Gives null for an unknown name, for a name of another kind (an asset, say) and for a type with
// no factory, so the caller has to test the result.
std::unique_ptr<Component> Registry::CreateComponent(const std::string& name) const {
  const TypeInfo* info = Find(name);
  if (!info || info->kind != TypeKind::Component || !info->makeComponent) return nullptr;
  auto c = info->makeComponent();
  // The stamp lets TypeOf answer without a typeid lookup, and ties the component to the registry
  // that made it, even when that is not the global one.
  c->typeInfo_ = info;
  return c;
}

std::unique_ptr<Asset> Registry::CreateAsset(const std::string& name) const {
  const TypeInfo* info = Find(name);
  if (!info || info->kind != TypeKind::Asset || !info->makeAsset) return nullptr;
  auto a = info->makeAsset();
  a->typeInfo = info;
  return a;
}

// A component that did not come from CreateComponent has no stamp and is looked up by its dynamic
// type in the global registry. The result is null when that type was never registered.
const TypeInfo* Registry::TypeOf(const Component& component) {
  if (component.typeInfo_) return component.typeInfo_;
  return Global().Find(std::type_index(typeid(component)));
}

// False means that nothing ran: the type is not registered or has no such operation. What the
// operation itself did is not reported.
bool Registry::Invoke(Component& component, const std::string& operation, const OpArg& arg) {
  const TypeInfo* info = TypeOf(component);
  if (!info) return false;
  const OperationInfo* op = info->FindOperation(operation);
  if (!op) return false;
  // The operation takes an untyped pointer, so the address has to come from the type's own
  // `fromComponent`, the same conversion the field reads and writes use.
  op->invoke(info->fromComponent(&component), arg);
  return true;
}

// Returns how many live components had the operation, 0 when none did. The size is read again on
// each pass, so a component added by one of the calls gets its turn too.
int Registry::InvokeOnObject(GameObject& object, const std::string& operation, const OpArg& arg) {
  int calls = 0;
  // Index loop: an operation may add components.
  for (size_t i = 0; i < object.components().size(); ++i) {
    Component& c = *object.components()[i];
    if (c.isDestroyQueued()) continue;  // on its way out: as if already gone
    if (Invoke(c, operation, arg)) ++calls;
  }
  return calls;
}

// ---- persistent calls ---------------------------------------------------------------------------

namespace {

// A designer-wired call that finds nothing to call is a broken set-up, not a quiet no-op; it is said
// once per call kind, since the event behind it may fire every frame.
void ReportMissedCall(const PersistentCall& call, const char* why) {
  static std::unordered_set<std::string> reported;
  // The reason is part of the key, so one call can be reported once for each different reason. A
  // reason that holds an object's path is therefore said once per object.
  std::string key = call.type + "." + call.operation + ": " + why;
  if (!reported.insert(key).second) return;
  spdlog::error("designer call {} went nowhere ({})", call.type + "." + call.operation, why);
}

}  // namespace

// The call goes to the first live component whose registered name equals `call.type`; a second one
// of the same type is not tried. True means the operation was found and run.
bool RunPersistentCall(const PersistentCall& call, const OpArg& eventArgument) {
  GameObject* target = call.target.Get();
  if (!target) {
    ReportMissedCall(call, "its target object is gone");
    return false;
  }
  for (size_t i = 0; i < target->components().size(); ++i) {
    Component& c = *target->components()[i];
    if (c.isDestroyQueued()) continue;
    const TypeInfo* info = Registry::TypeOf(c);
    if (!info || info->name != call.type) continue;
    // A dynamic call passes on what the event supplied; otherwise the argument stored with the
    // call is used.
    if (Registry::Invoke(c, call.operation, call.useEventArgument ? eventArgument : call.argument))
      return true;
    ReportMissedCall(call, "the component has no such operation");
    return false;
  }
  ReportMissedCall(call, ("'" + target->Path() + "' has no live " + call.type).c_str());
  return false;
}

// ---- codecs -------------------------------------------------------------------------------------

std::string LoadContext::JsonPath() const {
  // A path of "objects", "3", "name" gives "/objects/3/name", and an empty one gives "/" for the
  // top of the file.
  if (path.empty()) return "/";
  std::string s;
  for (const auto& p : path) s += "/" + p;
  return s;
}

// Does not return. Callers use what they have just checked without an else branch, so this has to
// go on throwing.
void LoadContext::Fail(const std::string& problem) const {
  throw LoadError(OneLine(file + ": at " + JsonPath() + ": " + problem));
}

std::string OneLine(std::string message) {
  std::string out;
  out.reserve(message.size());
  for (char c : message) {
    if (static_cast<unsigned char>(c) >= 0x20) {
      out += c;
    } else {
      // Six characters and the terminating zero take 7 of the 8 bytes.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += escaped;
    }
  }
  return out;
}

// Understands three forms. "." is the scope itself and "./Arm/Hand" is looked up below it; both
// give null without a scope. Anything else starts at a root: among `sceneRoots` when there are
// any, otherwise through the world.
GameObject* LoadContext::ResolveObject(const std::string& objectPath, GameObject* scope) const {
  if (objectPath == "." || objectPath.rfind("./", 0) == 0) {
    if (!scope) return nullptr;
    if (objectPath == ".") return scope;
    Transform* t = scope->transform().Find(objectPath.substr(2));
    return t ? &t->gameObject() : nullptr;
  }
  if (!sceneRoots.empty()) {
    const size_t slash = objectPath.find('/');
    const std::string head = objectPath.substr(0, slash);
    // Several roots may share a name. For "Level/Door", a root called Level without a Door is
    // passed over and the next Level is tried.
    for (GameObject* r : sceneRoots) {
      if (r->name != head) continue;
      if (slash == std::string::npos) return r;
      if (Transform* t = r->transform().Find(objectPath.substr(slash + 1))) return &t->gameObject();
    }
    // No fall back to the world here: a path missing from the given roots must not pick up an
    // object of the same name elsewhere.
    return nullptr;
  }
  return world ? world->Find(objectPath) : nullptr;
}

// When a field is read a second time, the reference queued by the first read has to go, or
// ResolveRefs would still assign it to the slot. Outside a reread this does nothing.
void LoadContext::DropRefsInto(const void* slot) {
  if (!rereading || refs.empty()) return;
  std::erase_if(refs, [slot](const PendingRef& r) { return r.slot == slot; });
}

// The same for a whole list: drops each pending reference recorded as lying inside `list`, at
// whatever depth, since `withinLists` holds more than one list.
void LoadContext::DropRefsWithin(const void* list) {
  if (!rereading || refs.empty()) return;
  std::erase_if(refs, [list](const PendingRef& r) {
    return std::find(r.withinLists.begin(), r.withinLists.end(), list) != r.withinLists.end();
  });
}

void LoadContext::ResolveRefs() {
  for (auto& r : refs) {
    GameObject* go = ResolveObject(r.objectPath, r.scope);
    // Throws, so the code after each check may rely on `go` and `comp`. A reference carrying its
    // own file name is reported against that file, not the one this context is reading.
    auto fail = [&](const std::string& problem) {
      throw LoadError(
          OneLine((r.file.empty() ? file : r.file) + ": at " + r.jsonPath + ": " + problem +
                  (r.instancedAt.empty() ? "" : " (the prefab instanced in " + r.instancedAt + ")")));
    };
    if (!go) fail("reference '" + r.objectPath + "' resolves to no object");
    Component* comp = nullptr;
    if (!r.componentType.empty()) {
      // With several components of the same type on the object, the first one is taken.
      for (auto& c : go->components()) {
        const TypeInfo* info = Registry::TypeOf(*c);
        if (info && info->name == r.componentType) {
          comp = c.get();
          break;
        }
      }
      if (!comp) fail("object '" + r.objectPath + "' has no component " + r.componentType);
    }
    if (!r.assign(go, comp))
      fail("reference '" + r.objectPath + (r.componentType.empty() ? "" : ":" + r.componentType) +
           "' does not fit the field's type");
  }
  // Reached only when every reference was assigned. A failure leaves the list as it was, with the
  // earlier references already assigned.
  refs.clear();
}

// The wording carries its article, to fit straight after "expected ..., got ". Integers are told
// apart from other numbers, so 3 is "an integer" and 3.5 is "a number".
const char* JsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

// A component is written as its object's path, a colon and its type name, such as
// "Hall/Door:Lock"; an object has the path alone and an asset its resource path. Null gives empty
// text.
std::string RefPath(const Object* target) {
  if (!target) return {};
  if (auto* go = dynamic_cast<const GameObject*>(target)) return go->Path();
  if (auto* c = dynamic_cast<const Component*>(target)) {
    const TypeInfo* info = Registry::TypeOf(*c);
    return c->gameObject().Path() + ":" + (info ? info->name : std::string("?"));
  }
  if (auto* a = dynamic_cast<const Asset*>(target)) return a->resourcePath;
  return {};
}

std::string IntegerRangeText(long double low, long double high) {
  char text[96];
  std::snprintf(text, sizeof text, "from %.0Lf to %.0Lf", low, high);
  return text;
}

double CheckedNumber(const Json& j, double largest, LoadContext& ctx) {
  if (!j.is_number()) ctx.Fail(std::string("expected a number, got ") + JsonTypeName(j));
  const double v = j.get<double>();
  // Written as a negated <= so that a NaN, which fails every comparison, is refused as well.
  if (!(std::abs(v) <= largest)) ctx.Fail("the number " + j.dump() + " is out of range");
  return v;
}

// Three names read "a, b or c", two read "a or b", and a single name stands alone.
std::string EnumNameList(const std::vector<std::string>& names) {
  std::string s;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) s += i + 1 == names.size() ? " or " : ", ";
    s += names[i];
  }
  return s;
}

// A whole limit is shown as an integer, so the message says "at least 5" and not "at least 5.0".
// The 1e15 bound keeps the conversion to int64_t well within range.
std::string MinimumProblem(double minimum, const Json& value) {
  const Json m = minimum == std::trunc(minimum) && std::abs(minimum) < 1e15
                     ? Json(static_cast<int64_t>(minimum))
                     : Json(minimum);
  return "must be at least " + m.dump() + ", got " + value.dump();
}

std::string MaximumProblem(double maximum, const Json& value) {
  const Json m = maximum == std::trunc(maximum) && std::abs(maximum) < 1e15
                     ? Json(static_cast<int64_t>(maximum))
                     : Json(maximum);
  return "must be at most " + m.dump() + ", got " + value.dump();
}

// Empty text means the depth is fine. Brackets inside strings do not count, and a backslash skips
// the next character so that an escaped quote does not end the string. Unbalanced brackets are
// left for the parser to report.
std::string DataDepthProblem(std::string_view text) {
  // Measured on the raw text: the parser itself recurses once per level.
  int depth = 0;
  int line = 1;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDataDepth)
        return "line " + std::to_string(line) + ": nested deeper than " + std::to_string(kMaxDataDepth) +
               " levels";
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return {};
}

namespace {

// The parser keeps the last of two equal keys in one object and drops the first without a word
// (a scene's second "objects" list would hide its first). Run on text the parser took, so the
// text is valid JSON. Keys are compared as written: the same key spelt with escapes is missed.
std::string DuplicateKeyProblem(std::string_view text) {
  // One open object or list. The keys of all open objects share the one `keys` vector: each
  // frame's own begin at `firstKey`, and closing the frame cuts the vector back to there.
  struct Frame {
    bool object;
    bool expectKey;
    size_t firstKey;                                             // into `keys`
    std::unique_ptr<std::unordered_set<std::string_view>> many;  // built once an object has many keys
  };
  std::vector<Frame> frames;
  std::vector<std::string_view> keys;
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
    } else if (c == '{' || c == '[') {
      frames.push_back({c == '{', c == '{', keys.size(), nullptr});
    } else if (c == '}' || c == ']') {
      if (frames.empty()) break;
      keys.resize(frames.back().firstKey);
      frames.pop_back();
    } else if (c == ',') {
      if (!frames.empty() && frames.back().object) frames.back().expectKey = true;
    } else if (c == '"') {
      const size_t start = i + 1;
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      // Only a string in key position is checked. In {"a":"b","c":1} the flag is cleared after
      // "a", so the value "b" is skipped, and the comma sets it again for "c". Strings directly in
      // a list are never keys.
      if (frames.empty() || !frames.back().object || !frames.back().expectKey) continue;
      Frame& f = frames.back();
      f.expectKey = false;
      const std::string_view key = text.substr(start, i - start);
      // Small objects are searched one key after another, which needs no allocation for a set. At
      // the 33rd key the 32 before it move into a set, and later keys of that object go there
      // instead of into `keys`, so large objects do not cost quadratic time.
      constexpr size_t kLinear = 32;
      bool seen = false;
      if (f.many) {
        seen = !f.many->insert(key).second;
      } else {
        seen = std::find(keys.begin() + static_cast<long>(f.firstKey), keys.end(), key) != keys.end();
        if (keys.size() - f.firstKey >= kLinear)
          f.many = std::make_unique<std::unordered_set<std::string_view>>(
              keys.begin() + static_cast<long>(f.firstKey), keys.end());
      }
      if (seen)
        return "line " + std::to_string(line) + ": key '" + std::string(key) +
               "' appears twice in one object";
      if (f.many)
        f.many->insert(key);
      else
        keys.push_back(key);
    }
  }
  return {};
}

}  // namespace

// The order matters: depth is checked before the parser sees the text, and duplicate keys after
// it, since that scan expects valid JSON. `problem` may be null when the caller needs only the
// result.
bool ParseDataText(std::string_view text, Json& out, std::string* problem) {
  if (std::string deep = DataDepthProblem(text); !deep.empty()) {
    if (problem) *problem = std::move(deep);
    return false;
  }
  try {
    out = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    // nlohmann's message carries the line and column; a number too large for a double lands here too.
    if (problem) *problem = e.what();
    return false;
  }
  if (std::string twice = DuplicateKeyProblem(text); !twice.empty()) {
    // The parse has already filled `out` by now, so it is emptied rather than left holding a
    // document with a key dropped.
    out = Json();
    if (problem) *problem = std::move(twice);
    return false;
  }
  return true;
}

void ReadFloats(const Json& j, float* out, int n, LoadContext& ctx) {
  if (!j.is_array() || static_cast<int>(j.size()) != n)
    ctx.Fail("expected a list of " + std::to_string(n) + " numbers, got " + JsonTypeName(j) +
             (j.is_array() ? " of " + std::to_string(j.size()) : std::string()));
  for (int i = 0; i < n; ++i) {
    ctx.Push(static_cast<size_t>(i));
    // The range is checked before narrowing: 1e39 is a fine double but lies beyond the largest
    // float, about 3.4e38, and converting it would be undefined. The index pushed above puts the
    // faulty element in the message.
    out[i] = static_cast<float>(CheckedNumber(j[i], std::numeric_limits<float>::max(), ctx));
    ctx.Pop();
  }
}

// The JSON form picks the type: 3 becomes an int and 3.0 a float. Integers are tested first
// because `is_number` is true for them as well.
void FieldCodec<OpArg>::Read(const Json& j, OpArg& v, LoadContext& ctx) {
  if (j.is_null())
    v = std::monostate{};
  else if (j.is_boolean())
    v = j.get<bool>();
  else if (j.is_number_integer()) {
    int i = 0;
    FieldCodec<int>::Read(j, i, ctx);
    v = i;
  } else if (j.is_number()) {
    float f = 0;
    FieldCodec<float>::Read(j, f, ctx);
    v = f;
  } else if (j.is_string())
    v = j.get<std::string>();
  else
    ctx.Fail(std::string("expected a call argument, got ") + JsonTypeName(j));
}

// An argument that holds nothing is written as null, which Read turns back into nothing.
Json FieldCodec<OpArg>::Write(const OpArg& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return nullptr;
}

void FieldCodec<PersistentCall>::Read(const Json& j, PersistentCall& v, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail(std::string("expected a call object, got ") + JsonTypeName(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    ctx.Push(it.key());
    if (it.key() == "target")
      FieldCodec<Ref<GameObject>>::Read(*it, v.target, ctx);
    else if (it.key() == "type")
      FieldCodec<std::string>::Read(*it, v.type, ctx);
    else if (it.key() == "call")
      FieldCodec<std::string>::Read(*it, v.operation, ctx);
    else if (it.key() == "arg")
      FieldCodec<OpArg>::Read(*it, v.argument, ctx);
    else if (it.key() == "dynamic")
      FieldCodec<bool>::Read(*it, v.useEventArgument, ctx);
    else
      ctx.Fail("unknown field '" + it.key() + "'");
    ctx.Pop();
  }
  // Checked after the loop because the keys may come in any order, and the operation can be looked
  // up only once the type is known. A misspelt wiring thus fails at load, not when the event
  // fires.
  const TypeInfo* info = Registry::Global().Find(v.type);
  if (!info || info->kind != TypeKind::Component) ctx.Fail("unknown component type '" + v.type + "'");
  if (!info->FindOperation(v.operation)) ctx.Fail(v.type + " has no operation '" + v.operation + "'");
}

// "arg" and "dynamic" are left out when they hold nothing or false, which keeps plain calls short.
Json FieldCodec<PersistentCall>::Write(const PersistentCall& v) {
  Json j = {
      {"target", FieldCodec<Ref<GameObject>>::Write(v.target)}, {"type", v.type}, {"call", v.operation}};
  if (!std::holds_alternative<std::monostate>(v.argument)) j["arg"] = FieldCodec<OpArg>::Write(v.argument);
  if (v.useEventArgument) j["dynamic"] = true;
  return j;
}

const TypeInfo& RecordInfo(std::type_index type, const char* cppName) {
  const TypeInfo* info = Registry::Global().Find(type);
  if (!info) throw LoadError(std::string("record type ") + cppName + " is not registered");
  return *info;
}

// Keys missing from the JSON leave their fields untouched, so a partial object works as an
// override on top of defaults. An unknown key is an error, so a misspelt field name is not
// ignored.
void ReadRecord(const TypeInfo& info, void* object, const Json& j, LoadContext& ctx) {
  if (!j.is_object())
    ctx.Fail(std::string("expected an object for ") + info.name + ", got " + JsonTypeName(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = info.FindField(it.key());
    ctx.Push(it.key());
    if (!f) ctx.Fail("unknown field '" + it.key() + "' of " + info.name);
    f->read(object, *it, ctx);
    ctx.Pop();
  }
}

Json WriteRecord(const TypeInfo& info, const void* object) {
  // Made an object up front, so that a type without fields writes {} and not null.
  Json j = Json::object();
  for (const auto& f : info.fields) j[f.name] = f.write(object);
  return j;
}

// Copies registered fields only; a member missing from the type's field list keeps the value it
// has in `copy`.
void CopyRecord(const TypeInfo& info, void* copy, const void* original, CloneContext& ctx) {
  for (const auto& f : info.fields) f.copy(copy, original, ctx);
}

Json ReadField(Component& component, const std::string& field) {
  const TypeInfo* info = Registry::TypeOf(component);
  if (!info) throw LoadError("component is not registered");
  // "stats.moveSpeed" walks into nested records.
  const size_t dot = field.find('.');
  const FieldInfo* f = info->FindField(field.substr(0, dot));
  if (!f) throw LoadError(info->name + " has no field '" + field + "'");
  // The whole top-level field is written to JSON and the rest of the name is followed inside that.
  // "stats.moveSpeed" writes `stats`, then looks up "/moveSpeed"; a number as a part, as in
  // "points.2", picks a list element.
  Json value = f->write(info->fromComponent(&component));
  if (dot != std::string::npos) {
    const Json::json_pointer ptr("/" + [&] {
      std::string rest = field.substr(dot + 1);
      for (auto& ch : rest)
        if (ch == '.') ch = '/';
      return rest;
    }());
    // Tested first so that a wrong name gives a LoadError naming the type and field, not an
    // exception of the JSON library.
    if (!value.contains(ptr)) throw LoadError(info->name + " has no field '" + field + "'");
    return value.at(ptr);
  }
  return value;
}

// Takes the same dotted names as ReadField. The value goes through the field's own reader, so it
// meets the same checks as one loaded from a file.
void WriteField(Component& component, const std::string& field, const Json& value, LoadContext& ctx) {
  const TypeInfo* info = Registry::TypeOf(component);
  if (!info) ctx.Fail("component is not registered");
  const size_t dot = field.find('.');
  const FieldInfo* f = info->FindField(field.substr(0, dot));
  if (!f) ctx.Fail(info->name + " has no field '" + field + "'");
  void* obj = info->fromComponent(&component);
  if (dot == std::string::npos) {
    f->read(obj, value, ctx);
    return;
  }
  // Nested: write the whole record back with the one value changed.
  Json record = f->write(obj);
  std::string rest = field.substr(dot + 1);
  for (auto& ch : rest)
    if (ch == '.') ch = '/';
  const Json::json_pointer ptr("/" + rest);
  // Must come before the assignment: indexing with a pointer creates a missing member instead of
  // refusing it.
  if (!record.contains(ptr)) ctx.Fail(info->name + " has no field '" + field + "'");
  record[ptr] = value;
  // Reads the full record back, so the neighbouring values are written again with what they held a
  // moment ago.
  f->read(obj, record, ctx);
}

}  // namespace engine

#pragma once
// Reading, writing and cloning registered fields. Included only by registration and loading code;
// component headers never see the JSON library.
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/ui_event.hpp"

namespace engine {

using Json = nlohmann::json;

// A load that cannot go on: the message names the file, the JSON path and the problem.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct LoadContext {
  std::string file;
  std::vector<std::string> path;
  World* world = nullptr;
  GameObject* scopeRoot = nullptr;  // the prefab root that "./" paths start from
  // Roots of a scene still being built: paths resolve among them, not the running scene.
  std::vector<GameObject*> sceneRoots;
  // Resolve references at once against the world (scripts) instead of after the whole load.
  bool resolveNow = false;
  std::function<Asset*(const std::string& resourcePath, const std::type_index& type, LoadContext&)> loadAsset;

  struct PendingRef {
    std::string objectPath;
    std::string componentType;
    std::string file;  // the file the reference was written in (a prefab's own file)
    std::string jsonPath;
    // Where the prefab holding it was instanced in the file being loaded ("scenes/a.json: at
    // /objects/3"): a scene's overrides can break a reference the prefab file has right.
    std::string instancedAt;
    GameObject* scope;
    const void* slot = nullptr;            // the Ref it fills
    std::vector<const void*> withinLists;  // the lists holding that Ref, outermost first
    // Returns false when the resolved object does not fit the field's type.
    std::function<bool(GameObject*, Component*)> assign;
  };
  std::vector<PendingRef> refs;
  // The lists being read right now; a reference read inside one dies with the list's elements.
  std::vector<const void*> openLists;

  // A value read again (a prefab override) replaces what the first read left waiting: a Ref
  // slot refilled, or a list whose elements are freed and rebuilt elsewhere in memory. Only
  // overrides read a value twice, so only they pay for the search.
  bool rereading = false;
  void DropRefsInto(const void* slot);
  void DropRefsWithin(const void* list);

  std::string JsonPath() const;
  [[noreturn]] void Fail(const std::string& problem) const;
  void Push(const std::string& segment) { path.push_back(segment); }
  void Push(size_t index) { path.push_back(std::to_string(index)); }
  void Pop() { path.pop_back(); }

  // Resolves the pending references; fails on the first that resolves to nothing.
  void ResolveRefs();
  // Splits "A/B:Type", honours "./" against the scope, and looks the object up.
  GameObject* ResolveObject(const std::string& objectPath, GameObject* scope) const;
};

const char* JsonTypeName(const Json& j);
std::string RefPath(const Object* target);  // "A/B" or "A/B:Type"; empty for none

// Plain records (a component's nested `Stats`, pool entries, ...) use their registered fields;
// every other field type has its own specialisation below.
void ReadRecord(const TypeInfo& info, void* object, const Json& j, LoadContext& ctx);
Json WriteRecord(const TypeInfo& info, const void* object);
void CopyRecord(const TypeInfo& info, void* copy, const void* original, CloneContext& ctx);
const TypeInfo& RecordInfo(std::type_index type, const char* cppName);

template <class T, class Enable = void>
struct FieldCodec {
  static_assert(std::is_class_v<T> && !std::is_base_of_v<Object, T>,
                "fields hold values, records or Refs; scene objects are held through Ref");
  static void Read(const Json& j, T& v, LoadContext& ctx) {
    ReadRecord(RecordInfo(typeid(T), typeid(T).name()), &v, j, ctx);
  }
  static Json Write(const T& v) { return WriteRecord(RecordInfo(typeid(T), typeid(T).name()), &v); }
  static void Copy(T& d, const T& s, CloneContext& ctx) {
    CopyRecord(RecordInfo(typeid(T), typeid(T).name()), &d, &s, ctx);
  }
};

template <>
struct FieldCodec<bool> {
  static void Read(const Json& j, bool& v, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail(std::string("expected a bool, got ") + JsonTypeName(j));
    v = j.get<bool>();
  }
  static Json Write(const bool& v) { return v; }
  static void Copy(bool& d, const bool& s, CloneContext&) { d = s; }
};

std::string IntegerRangeText(long double low, long double high);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& j, T& v, LoadContext& ctx) {
    // Compared as long double, which holds every 64-bit integer exactly: a value that does not fit
    // the field would wrap (4294967296 into an int reads 0), so it is refused instead.
    constexpr long double low = static_cast<long double>(std::numeric_limits<T>::min());
    constexpr long double high = static_cast<long double>(std::numeric_limits<T>::max());
    long double x = 0;
    if (j.is_number_unsigned())
      x = static_cast<long double>(j.get<uint64_t>());
    else if (j.is_number_integer())
      x = static_cast<long double>(j.get<int64_t>());
    else if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>())
      x = static_cast<long double>(j.get<double>());
    else
      ctx.Fail(std::string("expected an integer, got ") + JsonTypeName(j));
    if (x < low || x > high)
      ctx.Fail("expected an integer " + IntegerRangeText(low, high) + ", got " + j.dump());
    v = static_cast<T>(x);
  }
  static Json Write(const T& v) { return v; }
  static void Copy(T& d, const T& s, CloneContext&) { d = s; }
};

// Out of a float's range the conversion is undefined (and infinite at best): refused.
double CheckedNumber(const Json& j, double largest, LoadContext& ctx);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(const Json& j, T& v, LoadContext& ctx) {
    v = static_cast<T>(CheckedNumber(j, static_cast<double>(std::numeric_limits<T>::max()), ctx));
  }
  static Json Write(const T& v) { return v; }
  static void Copy(T& d, const T& s, CloneContext&) { d = s; }
};

// Enumerations read as a name or as the value of one (0 for the first name, 1 for the next...).
// Every enumeration a field holds registers its names (a specialisation next to its registration):
// without them a number past the last value would load and be read as nothing the code knows.
template <class E>
struct EnumNames {
  static constexpr bool kUnnamed = true;
  static const std::vector<std::string>* Names() { return nullptr; }
};

// "None, Low or High".
std::string EnumNameList(const std::vector<std::string>& names);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static_assert(
      !requires { EnumNames<T>::kUnnamed; }, "an enumeration field needs EnumNames<E> registered");
  static void Read(const Json& j, T& v, LoadContext& ctx) {
    const std::vector<std::string>& names = *EnumNames<T>::Names();
    const std::string expected =
        "; expected " + EnumNameList(names) + " or 0 to " + std::to_string(names.size() - 1);
    if (j.is_number()) {
      const double x = j.get<double>();
      if (!(x >= 0 && x < static_cast<double>(names.size()) && std::trunc(x) == x))
        ctx.Fail("no value " + j.dump() + expected);
      v = static_cast<T>(static_cast<int>(x));
      return;
    }
    if (j.is_string()) {
      const std::string s = j.get<std::string>();
      for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) {
          v = static_cast<T>(i);
          return;
        }
      ctx.Fail("unknown value '" + s + "'" + expected);
    }
    ctx.Fail(std::string("expected an enumeration value, got ") + JsonTypeName(j) + expected);
  }
  static Json Write(const T& v) {
    if (const auto* names = EnumNames<T>::Names()) {
      const size_t i = static_cast<size_t>(v);
      if (i < names->size()) return (*names)[i];
    }
    return static_cast<int>(v);
  }
  static void Copy(T& d, const T& s, CloneContext&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const Json& j, std::string& v, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail(std::string("expected a string, got ") + JsonTypeName(j));
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v) { return v; }
  static void Copy(std::string& d, const std::string& s, CloneContext&) { d = s; }
};

void ReadFloats(const Json& j, float* out, int n, LoadContext& ctx);

template <int N>
struct VecCodec {
  template <class V>
  static void Read(const Json& j, V& v, LoadContext& ctx) {
    ReadFloats(j, &v[0], N, ctx);
  }
  template <class V>
  static Json Write(const V& v) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
  template <class V>
  static void Copy(V& d, const V& s, CloneContext&) {
    d = s;
  }
};
template <>
struct FieldCodec<Vec2> : VecCodec<2> {};
template <>
struct FieldCodec<Vec3> : VecCodec<3> {};
template <>
struct FieldCodec<Vec4> : VecCodec<4> {};

// Rotations are written as Euler degrees.
template <>
struct FieldCodec<Quat> {
  static void Read(const Json& j, Quat& v, LoadContext& ctx) {
    Vec3 e;
    ReadFloats(j, &e[0], 3, ctx);
    v = EulerToQuat(e);
  }
  static Json Write(const Quat& v) { return VecCodec<3>::Write(QuatToEuler(v)); }
  static void Copy(Quat& d, const Quat& s, CloneContext&) { d = s; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail(std::string("expected a list, got ") + JsonTypeName(j));
    ctx.DropRefsWithin(&v);
    v.clear();
    v.resize(j.size());  // sized first so pending references keep valid addresses
    ctx.openLists.push_back(&v);
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.Push(i);
      FieldCodec<T>::Read(j[i], v[i], ctx);
      ctx.Pop();
    }
    ctx.openLists.pop_back();
  }
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(FieldCodec<T>::Write(e));
    return a;
  }
  static void Copy(std::vector<T>& d, const std::vector<T>& s, CloneContext& ctx) {
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::Copy(d[i], s[i], ctx);
  }
};

template <class T>
struct FieldCodec<Ref<T>> {
  static void Read(const Json& j, Ref<T>& v, LoadContext& ctx) {
    v = nullptr;
    ctx.DropRefsInto(&v);
    if (j.is_null()) return;
    if (!j.is_string()) ctx.Fail(std::string("expected a reference path, got ") + JsonTypeName(j));
    const std::string s = j.get<std::string>();
    if (s.empty()) return;
    if constexpr (std::is_base_of_v<Asset, T>) {
      if (!ctx.loadAsset) ctx.Fail("assets cannot be referenced here");
      Asset* a = ctx.loadAsset(s, std::type_index(typeid(T)), ctx);
      T* t = dynamic_cast<T*>(a);
      if (!t) ctx.Fail("asset '" + s + "' is not of the expected type");
      v = t;
    } else {
      LoadContext::PendingRef p;
      const size_t colon = s.rfind(':');
      p.objectPath = colon == std::string::npos ? s : s.substr(0, colon);
      p.componentType = colon == std::string::npos ? "" : s.substr(colon + 1);
      p.file = ctx.file;
      p.jsonPath = ctx.JsonPath();
      p.scope = ctx.scopeRoot;
      p.slot = &v;
      p.withinLists = ctx.openLists;
      Ref<T>* target = &v;
      p.assign = [target](GameObject* go, Component* comp) -> bool {
        if constexpr (std::is_same_v<T, GameObject>) {
          *target = go;
          return true;
        } else {
          T* t = comp ? dynamic_cast<T*>(comp) : go->GetComponent<T>();
          if (!t) return false;
          *target = t;
          return true;
        }
      };
      ctx.refs.push_back(std::move(p));
      if (ctx.resolveNow) ctx.ResolveRefs();
    }
  }
  static Json Write(const Ref<T>& v) {
    Object* o = v.AsObject();
    if (!o) return nullptr;
    if constexpr (std::is_base_of_v<Asset, T>)
      return static_cast<const Asset*>(v.Get())->resourcePath;
    else
      return RefPath(o);
  }
  static void Copy(Ref<T>& d, const Ref<T>& s, CloneContext& ctx) {
    Object* o = s.AsObject();
    if (!o) {
      d = nullptr;
      return;
    }
    Object* mapped = ctx.Map(o);
    d.Reset(dynamic_cast<T*>(mapped));
  }
};

template <>
struct FieldCodec<OpArg> {
  static void Read(const Json& j, OpArg& v, LoadContext& ctx);
  static Json Write(const OpArg& v);
  static void Copy(OpArg& d, const OpArg& s, CloneContext&) { d = s; }
};

template <>
struct FieldCodec<PersistentCall> {
  static void Read(const Json& j, PersistentCall& v, LoadContext& ctx);
  static Json Write(const PersistentCall& v);
  static void Copy(PersistentCall& d, const PersistentCall& s, CloneContext& ctx) {
    FieldCodec<Ref<GameObject>>::Copy(d.target, s.target, ctx);
    d.type = s.type;
    d.operation = s.operation;
    d.argument = s.argument;
    d.useEventArgument = s.useEventArgument;
  }
};

template <class... Args>
struct FieldCodec<UiEvent<Args...>> {
  static void Read(const Json& j, UiEvent<Args...>& v, LoadContext& ctx) {
    FieldCodec<std::vector<PersistentCall>>::Read(j, v.calls, ctx);
  }
  static Json Write(const UiEvent<Args...>& v) {
    return FieldCodec<std::vector<PersistentCall>>::Write(v.calls);
  }
  static void Copy(UiEvent<Args...>& d, const UiEvent<Args...>& s, CloneContext& ctx) {
    FieldCodec<std::vector<PersistentCall>>::Copy(d.calls, s.calls, ctx);
  }
};

std::string MinimumProblem(double minimum, const Json& value);
std::string MaximumProblem(double maximum, const Json& value);

// Data files nest this deep at most. Reading recurses once per level (the JSON parser, the scene
// builder through "children", a record in a list in a record...), so deeper data would overflow
// the stack; it is refused before anything recurses over it.
inline constexpr int kMaxDataDepth = 100;

// Parses data text; false with a message (its syntax error, a number out of range, a nesting
// deeper than kMaxDataDepth, a key written twice in one object) when it cannot be read. The
// message does not name the file.
bool ParseDataText(std::string_view text, Json& out, std::string* problem);
// The message with control characters (a key written "a\nb") escaped: a load error is one line.
std::string OneLine(std::string message);
// Empty, or where the text nests deeper than kMaxDataDepth.
std::string DataDepthProblem(std::string_view text);

// ---- registration ------------------------------------------------------------------------------

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class C, class M>
  TypeBuilder& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.read = [member](void* o, const Json& j, LoadContext& ctx) {
      FieldCodec<M>::Read(j, static_cast<T*>(o)->*member, ctx);
    };
    f.write = [member](const void* o) { return FieldCodec<M>::Write(static_cast<const T*>(o)->*member); };
    f.copy = [member](void* d, const void* s, CloneContext& ctx) {
      FieldCodec<M>::Copy(static_cast<T*>(d)->*member, static_cast<const T*>(s)->*member, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A check of the last field's value beyond its type (a name that must exist, ...): a non-empty
  // problem refuses the value with the field's path, in data and in scripts alike.
  TypeBuilder& Check(std::function<std::string(const Json&)> problemOf) {
    FieldInfo& f = info_.fields.back();
    f.read = [read = std::move(f.read), problemOf = std::move(problemOf)](void* o, const Json& j,
                                                                          LoadContext& ctx) {
      if (const std::string problem = problemOf(j); !problem.empty()) ctx.Fail(problem);
      read(o, j, ctx);
    };
    return *this;
  }

  // The smallest value the last field takes (a count of 1 or more, a size above 0...): a smaller
  // number in data or a script is refused with the field named.
  TypeBuilder& Min(double minimum) {
    info_.fields.back().minimum = minimum;
    return Check([minimum](const Json& j) {
      return j.is_number() && !(j.get<double>() >= minimum) ? MinimumProblem(minimum, j) : std::string();
    });
  }

  // The largest value the last field takes: a count or a size past what the game can hold (a
  // grid whose cells overflow an int, a stage past the last) is refused as Min refuses.
  TypeBuilder& Max(double maximum) {
    info_.fields.back().maximum = maximum;
    return Check([maximum](const Json& j) {
      return j.is_number() && !(j.get<double>() <= maximum) ? MaximumProblem(maximum, j) : std::string();
    });
  }
  TypeBuilder& Range(double minimum, double maximum) { return Min(minimum).Max(maximum); }

  template <class C>
  TypeBuilder& Op(const char* name, void (C::*fn)()) {
    OperationInfo op;
    op.name = name;
    op.invoke = [fn](void* o, const OpArg&) { (static_cast<T*>(o)->*fn)(); };
    info_.operations.push_back(std::move(op));
    return *this;
  }
  template <class C, class A>
  TypeBuilder& Op(const char* name, void (C::*fn)(A)) {
    using Plain = std::remove_cvref_t<A>;
    OperationInfo op;
    op.name = name;
    op.takesArgument = true;
    op.invoke = [fn](void* o, const OpArg& arg) { (static_cast<T*>(o)->*fn)(ArgAs<Plain>(arg)); };
    info_.operations.push_back(std::move(op));
    return *this;
  }
  // An operation written as a lambda taking the object, for calls that need adapting.
  TypeBuilder& Op(const char* name, std::function<void(T&, const OpArg&)> fn) {
    OperationInfo op;
    op.name = name;
    op.takesArgument = true;
    op.invoke = [fn = std::move(fn)](void* o, const OpArg& arg) { fn(*static_cast<T*>(o), arg); };
    info_.operations.push_back(std::move(op));
    return *this;
  }

  template <class A>
  static A ArgAs(const OpArg& arg) {
    if constexpr (std::is_same_v<A, std::string>) {
      if (auto* s = std::get_if<std::string>(&arg)) return *s;
      return {};
    } else if constexpr (std::is_same_v<A, bool>) {
      if (auto* b = std::get_if<bool>(&arg)) return *b;
      if (auto* i = std::get_if<int>(&arg)) return *i != 0;
      return false;
    } else if constexpr (std::is_arithmetic_v<A> || std::is_enum_v<A>) {
      if (auto* i = std::get_if<int>(&arg)) return static_cast<A>(*i);
      if (auto* f = std::get_if<float>(&arg)) {
        if constexpr (std::is_floating_point_v<A>) {
          return static_cast<A>(*f);
        } else {
          // A float that an int cannot hold is undefined to convert: a designer's 1e30 or a NaN
          // becomes the nearest value the argument can take instead.
          using Whole = std::conditional_t<std::is_enum_v<A>, std::underlying_type<A>, std::type_identity<A>>;
          using W = typename Whole::type;
          const double v = *f;
          if (!(v == v)) return static_cast<A>(W{});
          if (v <= static_cast<double>(std::numeric_limits<W>::lowest()))
            return static_cast<A>(std::numeric_limits<W>::lowest());
          if (v >= static_cast<double>(std::numeric_limits<W>::max()))
            return static_cast<A>(std::numeric_limits<W>::max());
          return static_cast<A>(static_cast<W>(v));
        }
      }
      if (auto* b = std::get_if<bool>(&arg)) return static_cast<A>(*b ? 1 : 0);
      return A{};
    } else {
      static_assert(sizeof(A) == 0, "operation argument must be bool, int, float, enum or string");
    }
  }

 private:
  TypeInfo& info_;
};

template <class T>
TypeBuilder<T> RegisterComponent(const char* name) {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo& info = Registry::Global().Add(name, TypeKind::Component, typeid(T));
  info.makeComponent = []() -> std::unique_ptr<Component> { return MakeComponent<T>(); };
  info.fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
  return TypeBuilder<T>(info);
}

template <class T>
TypeBuilder<T> RegisterAsset(const char* name) {
  static_assert(std::is_base_of_v<Asset, T>);
  TypeInfo& info = Registry::Global().Add(name, TypeKind::Asset, typeid(T));
  info.makeAsset = [] { return std::unique_ptr<Asset>(new T()); };
  info.fromAsset = [](Asset* a) -> void* { return static_cast<T*>(a); };
  return TypeBuilder<T>(info);
}

template <class T>
TypeBuilder<T> RegisterRecord(const char* name) {
  TypeInfo& info = Registry::Global().Add(name, TypeKind::Record, typeid(T));
  return TypeBuilder<T>(info);
}

// Field access by name for scripts and the inspector.
Json ReadField(Component& component, const std::string& field);
void WriteField(Component& component, const std::string& field, const Json& value, LoadContext& ctx);

}  // namespace engine

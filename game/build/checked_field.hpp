#pragma once
// Fields whose values are checked as data loads, for the build types that refuse a value rather
// than work with it.
#include <string>
#include <utility>

#include "engine/core/field_codec.hpp"
#include "engine/core/registry.hpp"

namespace game {

// A field whose value the game cannot work with is refused when the data loads, with the
// field's path in the message, rather than dividing by it or waiting on it at play time.
template <class T, class M, class Check>
void CheckedField(engine::TypeInfo& info, const char* name, M T::*member, Check check) {
  engine::FieldInfo f;
  f.name = name;
  f.read = [member, check](void* o, const engine::Json& j, engine::LoadContext& ctx) {
    M& v = static_cast<T*>(o)->*member;
    engine::FieldCodec<M>::Read(j, v, ctx);
    if (std::string problem = check(v, j); !problem.empty()) ctx.Fail(problem);
  };
  f.write = [member](const void* o) {
    return engine::FieldCodec<M>::Write(static_cast<const T*>(o)->*member);
  };
  f.copy = [member](void* d, const void* s, engine::CloneContext& ctx) {
    engine::FieldCodec<M>::Copy(static_cast<T*>(d)->*member, static_cast<const T*>(s)->*member, ctx);
  };
  info.fields.push_back(std::move(f));
}

inline engine::TypeInfo& RegisteredType(const char* name) {
  return const_cast<engine::TypeInfo&>(*engine::Registry::Global().Find(name));
}

inline std::string AtLeast(const char* field, int value, int minimum) {
  if (value >= minimum) return {};
  return std::string(field) + " must be at least " + std::to_string(minimum) + ", got " +
         std::to_string(value);
}

}  // namespace game

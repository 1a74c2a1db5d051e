#pragma once
// Reflection: every component type, data asset and plain record registers its name, a factory,
// its fields and its designer-callable operations. One registry serves scene and asset loading,
// cloning, designer-wired events, animation events, scripts and the inspector.
// Registration is explicit (each module has a Register...Types function) so nothing depends on
// static initialisation order or on the linker keeping unused objects.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/object.hpp"

namespace engine {

class Component;
class Asset;
struct LoadContext;

// Maps originals to copies while cloning, so references inside the copied subtree follow it.
struct CloneContext {
  std::unordered_map<const Object*, Object*> map;
  Object* Map(Object* original) const {
    auto it = map.find(original);
    return it == map.end() ? original : it->second;
  }
};

// The argument of a designer-wired call or an animation event.
using OpArg = std::variant<std::monostate, bool, int, float, std::string>;

enum class TypeKind { Component, Asset, Record };

struct FieldInfo {
  std::string name;
  std::function<void(void* object, const nlohmann::json& value, LoadContext& ctx)> read;
  std::function<nlohmann::json(const void* object)> write;
  std::function<void(void* copy, const void* original, CloneContext& ctx)> copy;
  std::optional<double> minimum;  // numbers only: the smallest value data may give (TypeBuilder::Min)
  std::optional<double> maximum;  // numbers only: the largest value data may give (TypeBuilder::Max)
};

struct OperationInfo {
  std::string name;
  bool takesArgument = false;
  std::function<void(void* object, const OpArg& arg)> invoke;
};

struct TypeInfo {
  std::string name;
  TypeKind kind = TypeKind::Record;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> makeComponent;
  std::function<std::unique_ptr<Asset>()> makeAsset;
  void* (*fromComponent)(Component*) = nullptr;
  void* (*fromAsset)(Asset*) = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  const FieldInfo* FindField(const std::string& field) const;
  const OperationInfo* FindOperation(const std::string& operation) const;
};

class Registry {
 public:
  static Registry& Global();

  TypeInfo& Add(std::string name, TypeKind kind, std::type_index type);
  const TypeInfo* Find(const std::string& name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }

  std::unique_ptr<Component> CreateComponent(const std::string& name) const;
  std::unique_ptr<Asset> CreateAsset(const std::string& name) const;
  // Calls a registered operation on a component; false when the operation does not exist.
  static bool Invoke(Component& component, const std::string& operation, const OpArg& arg);
  // Calls the operation on every component of the object that registers it.
  static int InvokeOnObject(class GameObject& object, const std::string& operation, const OpArg& arg);
  // The registered type of a component (its own, or null when unregistered).
  static const TypeInfo* TypeOf(const Component& component);

 private:
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

}  // namespace engine

#pragma once
// Data assets by resource path: "Scriptable Objects/GeneralData" is
// <assets>/Resources/Scriptable Objects/GeneralData.json. Loaded assets live for the whole process
// (they outlive scene loads) until unloaded; a Ref to an unloaded asset reads as none.
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/asset.hpp"

namespace engine {

struct LoadContext;

class AssetDatabase {
 public:
  // The assets folder. Defaults to $SALON_ASSETS, else ./assets.
  static void SetRoot(const std::string& folder);
  static const std::string& Root();

  // Null when the file is missing (no message: callers decide) or bad (one message, logged).
  static Asset* Load(const std::string& resourcePath, std::string* error = nullptr);
  template <class T>
  static T* Load(const std::string& resourcePath, std::string* error = nullptr) {
    return dynamic_cast<T*>(Load(resourcePath, error));
  }
  // A field's asset reference, as scene files and script steps resolve it: the asset, or a load
  // failure through `ctx` (the asset is missing or bad).
  static Asset* LoadForField(const std::string& resourcePath, const std::type_index& type, LoadContext& ctx);
  static void Unload(const std::string& resourcePath);
  static void UnloadAll();

  // Resolves a path under the assets folder; empty (and a message) when it would leave it.
  static std::string Resolve(const std::string& relative, std::string* error);
  // The file behind a resource path ("Resources/<path>.json" inside the assets folder).
  static std::string ResourceFile(const std::string& resourcePath, std::string* error);

 private:
  static std::unordered_map<std::string, std::unique_ptr<Asset>>& Cache();
};

}  // namespace engine

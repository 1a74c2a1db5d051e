/*
 * Turns a resource path into a parsed asset and keeps it for later calls. Load tries the cache,
 * then has Resolve find the file under the root, parses it, lets the registry create the object
 * its "type" names and fills in the fields. Only a fully read asset enters the cache, so a failed
 * load is tried afresh next time. The cache owns the assets: a returned pointer is valid until its
 * path is unloaded.
 */
#include "engine/scene/asset_database.hpp"
#include "engine/core/read_file.hpp"

#include <cstdlib>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "engine/core/field_codec.hpp"

namespace fs = std::filesystem;

namespace engine {

namespace {
// The environment is read once, at first use, and an empty variable counts as unset. SetRoot
// replaces the folder but leaves cached assets in place.
std::string& RootFolder() {
  static std::string root = [] {
    if (const char* env = std::getenv("SALON_ASSETS"); env && *env) return std::string(env);
    return std::string("assets");
  }();
  return root;
}
}  // namespace

void AssetDatabase::SetRoot(const std::string& folder) { RootFolder() = folder; }
const std::string& AssetDatabase::Root() { return RootFolder(); }

std::unordered_map<std::string, std::unique_ptr<Asset>>& AssetDatabase::Cache() {
  static std::unordered_map<std::string, std::unique_ptr<Asset>> cache;
  return cache;
}

std::string AssetDatabase::Resolve(const std::string& relative, std::string* error) {
  // Data names files; it must never reach outside the assets folder (no absolute paths, no "..").
  const fs::path rel(relative);
  bool escapes = rel.is_absolute() || rel.has_root_name() || relative.find('\0') != std::string::npos;
  for (const auto& part : rel)
    if (part == "..") escapes = true;
  if (!escapes) {
    // Symbolic links are resolved on both sides before comparing. The weak form accepts a path
    // that does not exist, so a missing file gets as far as Load.
    const fs::path root = fs::weakly_canonical(fs::absolute(Root()));
    const fs::path full = fs::weakly_canonical(root / rel);
    // Compared part by part, not as text: with root /a/assets, /a/assets2/x differs at the last
    // root part and is refused.
    auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    if (r == root.end()) return full.string();
    escapes = true;  // a symbolic link pointing outside
  }
  if (error) *error = "'" + relative + "' leaves the assets folder and is refused";
  return {};
}

std::string AssetDatabase::ResourceFile(const std::string& resourcePath, std::string* error) {
  return Resolve("Resources/" + resourcePath + ".json", error);
}

Asset* AssetDatabase::Load(const std::string& resourcePath, std::string* error) {
  auto& cache = Cache();
  if (auto it = cache.find(resourcePath); it != cache.end()) return it->second.get();
  std::string problem;
  const std::string file = ResourceFile(resourcePath, &problem);
  auto fail = [&](const std::string& message) -> Asset* {
    spdlog::error("{}", message);
    if (error) *error = message;
    return nullptr;
  };
  if (file.empty()) return fail(problem);
  const std::optional<std::string> text = ReadWholeFile(file);
  if (!text) {
    if (error) error->clear();  // a missing asset is the caller's to report
    return nullptr;
  }
  LoadContext ctx;
  ctx.file = file;
  try {
    Json j;
    if (std::string syntax; !ParseDataText(*text, j, &syntax))
      throw LoadError(file + ": syntax error: " + syntax);
    if (!j.is_object()) ctx.Fail("an asset is an object with a \"type\"");
    if (!j.contains("type") || !j["type"].is_string()) ctx.Fail("an asset needs a \"type\" string");
    const std::string type = j["type"].get<std::string>();
    std::unique_ptr<Asset> asset = Registry::Global().CreateAsset(type);
    if (!asset) {
      ctx.Push("type");
      ctx.Fail("unknown asset type '" + type + "'");
    }
    // "type" has already chosen the class, so ReadRecord gets a copy holding just the remaining
    // fields.
    Json fields = j;
    fields.erase("type");
    ReadRecord(*asset->typeInfo, asset->typeInfo->fromAsset(asset.get()), fields, ctx);
    if (!ctx.refs.empty()) {
      ctx.path = {};
      ctx.Fail("an asset cannot reference scene objects");
    }
    asset->resourcePath = resourcePath;
    // Taken before the move, which leaves `asset` null.
    Asset* raw = asset.get();
    cache[resourcePath] = std::move(asset);
    return raw;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

Asset* AssetDatabase::LoadForField(const std::string& resourcePath, const std::type_index&,
                                   LoadContext& ctx) {
  std::string error;
  Asset* a = Load(resourcePath, &error);
  // An empty error is how Load marks a file it could not read, so that message is made here.
  if (!a) ctx.Fail(error.empty() ? "asset '" + resourcePath + "' does not exist" : error);
  return a;
}

void AssetDatabase::Unload(const std::string& resourcePath) { Cache().erase(resourcePath); }
void AssetDatabase::UnloadAll() { Cache().clear(); }

}  // namespace engine

/*
 * Picks the save folder from environment values passed in as arguments, falling back from one to
 * the next, and builds the default database path on top of it.
 */
#include "engine/storage/data_folder.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

bool IsSet(const char* value) { return value && *value; }

}  // namespace

std::string DataFolderFor(const char* xdgDataHome, const char* home, const std::string& currentFolder) {
  namespace fs = std::filesystem;
  if (IsSet(xdgDataHome) && fs::path(xdgDataHome).is_absolute()) {
    return (fs::path(xdgDataHome) / "salon").string();
  }
  // Unlike the XDG value, a relative HOME is accepted as it stands.
  if (IsSet(home)) return (fs::path(home) / ".local" / "share" / "salon").string();
  return currentFolder;
}

std::string DefaultDataFolder() {
  // The error_code overload reports failure without throwing; "." then stands in for the working
  // folder.
  std::error_code ec;
  const std::filesystem::path current = std::filesystem::current_path(ec);
  const std::filesystem::path folder = ec || current.empty() ? std::filesystem::path(".") : current;
  return DataFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), folder.string());
}

std::string DefaultStorePath() { return (std::filesystem::path(DefaultDataFolder()) / "save.db").string(); }

}  // namespace engine

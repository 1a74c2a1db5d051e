/*
 * Works out where the game's files go, without touching the disk beyond asking for the working
 * folder; DataFolderFor takes the environment as arguments, and the two Default functions supply
 * the real one.
 */
#include "engine/storage/data_folder.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/assert.hpp"

namespace engine {
namespace {

bool IsSet(const char* value) { return value && *value; }

}  // namespace

std::string DataFolderFor(const char* xdgDataHome, const char* home, const std::string& currentFolder,
                          const std::string& appFolder) {
  namespace fs = std::filesystem;
  ENGINE_ASSERT(
      !appFolder.empty() && appFolder != "." && appFolder != ".." &&
          appFolder.find_first_of("/\\") == std::string::npos,
      "the app's folder is one plain name (\"mygame\"), not a path; pass a path as the data folder instead");
  // With "data" in XDG_DATA_HOME, "/home/me" in HOME and "mygame" as the app's folder, the
  // relative path is skipped and the result is "/home/me/.local/share/mygame".
  if (IsSet(xdgDataHome) && fs::path(xdgDataHome).is_absolute()) {
    return (fs::path(xdgDataHome) / appFolder).string();
  }
  if (IsSet(home)) return (fs::path(home) / ".local" / "share" / appFolder).string();
  return currentFolder;
}

std::string DefaultDataFolder(const std::string& appFolder) {
  // The error_code overload keeps a deleted or unreadable working folder from throwing; "." stands
  // in for it.
  std::error_code ec;
  const std::filesystem::path current = std::filesystem::current_path(ec);
  const std::filesystem::path folder = ec || current.empty() ? std::filesystem::path(".") : current;
  return DataFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), folder.string(), appFolder);
}

std::string DefaultStorePath(const std::string& appFolder) {
  return (std::filesystem::path(DefaultDataFolder(appFolder)) / "save.db").string();
}

}  // namespace engine

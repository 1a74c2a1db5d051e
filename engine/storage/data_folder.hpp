#pragma once
// Where the game keeps its files on this machine: the XDG user data folder, with the game's own
// folder inside it. Nothing is created here; KeyValueStore::Open() creates the folders it needs.
#include <string>

namespace engine {

// The folder for the given environment: $XDG_DATA_HOME/<appFolder> when it is set to an absolute
// path (a relative one is ignored, as the XDG rules ask), else $HOME/.local/share/<appFolder>, else
// `currentFolder` itself when HOME is unset or empty. Null means unset. `appFolder` is the app's
// own folder name, one plain name (the app passes it: the engine serves any game).
std::string DataFolderFor(const char* xdgDataHome, const char* home, const std::string& currentFolder,
                          const std::string& appFolder);

// DataFolderFor() with this process's environment and working folder.
std::string DefaultDataFolder(const std::string& appFolder);

// DefaultDataFolder(appFolder) + "/save.db".
std::string DefaultStorePath(const std::string& appFolder);

}  // namespace engine

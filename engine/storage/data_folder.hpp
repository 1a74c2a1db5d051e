#pragma once
// Where the game keeps its files on this machine: the XDG user data folder, with the game's own
// folder inside it. Nothing is created here; KeyValueStore::Open() creates the folders it needs.
#include <string>

namespace engine {

// The folder for the given environment: $XDG_DATA_HOME/salon when it is set to an absolute path
// (a relative one is ignored, as the XDG rules ask), else $HOME/.local/share/salon, else
// `currentFolder` itself when HOME is unset or empty. Null means unset.
std::string DataFolderFor(const char* xdgDataHome, const char* home, const std::string& currentFolder);

// DataFolderFor() with this process's environment and working folder.
std::string DefaultDataFolder();

// DefaultDataFolder() + "/save.db".
std::string DefaultStorePath();

}  // namespace engine

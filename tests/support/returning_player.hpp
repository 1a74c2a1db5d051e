#pragma once
// A saved game whose tutorial is done: the salon then starts without the guide's first talk (which
// takes the player's movement and the camera for its first seconds), as it does for a returning
// player. Tests of walking, the camera and the picture start from here.
#include <string>

#include "engine/storage/key_value_store.hpp"

namespace testing_support {

inline void MarkTutorialDone(engine::KeyValueStore& store) {
  store.SetInt("inttutorial", -1);
  store.Commit();
}

// The same in the save file of a data folder given to the executable.
inline void MarkTutorialDone(const std::string& dataFolder) {
  auto store = engine::KeyValueStore::Open(dataFolder + "/save.db");
  if (store) MarkTutorialDone(*store);
}

}  // namespace testing_support

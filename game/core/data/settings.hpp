#pragma once
#include "engine/core/asset.hpp"

namespace game {

// Game-wide switches ("Scriptable Objects/Settings").
class Settings : public engine::Asset {
 public:
  bool enableSaving = false;
  bool enableTutorial = false;
  float timeScale = 1;
  int targetFrameRate = 80;
  bool enableDebugger = true;    // the testers' panel (see Debugger)
  bool showDebugButton = false;  // its corner button, for testers on a touch screen without F1
  float musicVolume = 0.6f;      // a new player's music and effects volumes, 0..1 (SoundSettings)
  float effectsVolume = 1.0f;

  // Deletes every saved value: a designer command with no caller in the game.
  void ClearData();
};

}  // namespace game

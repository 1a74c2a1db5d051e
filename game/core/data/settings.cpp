/*
 * Registers the game-wide switches by name and forwards the one command on the asset to the save
 * system.
 */
#include "game/core/data/settings.hpp"

#include "engine/core/field_codec.hpp"
#include "game/core/frame/core_registration.hpp"
#include "game/core/save/save_system_manager.hpp"

namespace game {

// Reads no field of this asset, so the request is made whether enableSaving is on or off.
void Settings::ClearData() { SaveSystemManager::ClearAllData(); }

void RegisterSettingsType() {
  engine::RegisterAsset<Settings>("Settings")
      .Field("enableSaving", &Settings::enableSaving)
      .Field("enableTutorial", &Settings::enableTutorial)
      .Field("timeScale", &Settings::timeScale)
      .Field("targetFrameRate", &Settings::targetFrameRate)
      .Field("enableDebugger", &Settings::enableDebugger)
      .Field("showDebugButton", &Settings::showDebugButton)
      .Field("musicVolume", &Settings::musicVolume)
      .Field("effectsVolume", &Settings::effectsVolume)
      .Op("ClearData", &Settings::ClearData);
}

}  // namespace game

/*
 * Forwards ClearData to SaveSystemManager, so everything in the current store goes.
 */
#include "game/core/settings.hpp"

#include "game/core/save_system_manager.hpp"

namespace game {

void Settings::ClearData() { SaveSystemManager::ClearAllData(); }

}  // namespace game

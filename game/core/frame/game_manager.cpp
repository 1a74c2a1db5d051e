/*
 * Sets logging by build type at creation, then copies the frame rate and time scale from the
 * Settings asset into the world's time at start. OnCreate has to come first, since it fills the
 * handle that OnStart reads.
 */
#include "game/core/frame/game_manager.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/frame/core_registration.hpp"

namespace game {

void GameManager::OnCreate() {
  engine::SetLoggingEnabled(engine::IsDebugBuild());
  settings = DataManager::GetSettings();
}

void GameManager::OnStart() {
  Settings* s = settings.Get();
  // Without a Settings asset the world keeps the time values it already has.
  if (!s) return;
  world().time.targetFrameRate = s->targetFrameRate;
  world().time.timeScale = s->timeScale;
}

void RegisterGameManagerType() { engine::RegisterComponent<GameManager>("GameManager"); }

}  // namespace game

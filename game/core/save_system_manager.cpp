/*
 * Carries typed saves and loads to whichever store is current. SaveField and LoadField choose the
 * type and build the key, and these functions pass both on unchanged. The store is looked up again
 * on each call, so nothing here holds a pointer to a store that has been replaced. Without one,
 * writes are dropped silently.
 */
#include "game/core/save_system_manager.hpp"

#include "engine/storage/store_service.hpp"

namespace game {

// With no store attached (a scene played without saving) values fall back to their defaults.
void SaveSystemManager::SaveInt(const std::string& key, int value) {
  if (auto* s = engine::CurrentStore()) s->SetInt(key, value);
}
void SaveSystemManager::SaveFloat(const std::string& key, float value) {
  if (auto* s = engine::CurrentStore()) s->SetFloat(key, value);
}
void SaveSystemManager::SaveString(const std::string& key, const std::string& value) {
  if (auto* s = engine::CurrentStore()) s->SetString(key, value);
}
int SaveSystemManager::LoadInt(const std::string& key, int defaultValue) {
  auto* s = engine::CurrentStore();
  return s ? s->GetInt(key, defaultValue) : defaultValue;
}
float SaveSystemManager::LoadFloat(const std::string& key, float defaultValue) {
  auto* s = engine::CurrentStore();
  return s ? s->GetFloat(key, defaultValue) : defaultValue;
}
std::string SaveSystemManager::LoadString(const std::string& key, const std::string& defaultValue) {
  auto* s = engine::CurrentStore();
  return s ? s->GetString(key, defaultValue) : defaultValue;
}
// Does not consult saveSystemEnabled, so it clears the store even while saving is switched off.
void SaveSystemManager::ClearAllData() {
  if (auto* s = engine::CurrentStore()) s->DeleteAll();
}

}  // namespace game

#include "game/core/save_load_handler.hpp"

#include "engine/core/world.hpp"
#include "game/core/data_manager.hpp"

namespace game {

static bool SavingEnabled() {
  Settings* s = DataManager::GetSettings();
  return s && s->enableSaving;
}

void SaveLoadHandler::OnStart() {
  // One search: saveables that appear or wake up later are never handled.
  std::vector<ISaveable*> found;
  world().FindAll(found);
  objectsToSave.assign(found.begin(), found.end());
  if (!SavingEnabled()) return;
  for (auto& s : objectsToSave)
    if (ISaveable* saveable = s.Get()) saveable->Load();
}

void SaveLoadHandler::OnFocusChanged(bool hasFocus) {
  if (hasFocus || !SavingEnabled()) return;
  // A saveable removed since the search (the tutorial ends itself) reads as none and is skipped.
  for (auto& s : objectsToSave)
    if (ISaveable* saveable = s.Get()) saveable->Save();
}

}  // namespace game

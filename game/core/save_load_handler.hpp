#pragma once
#include <vector>

#include "engine/core/component.hpp"
#include "game/core/saveable.hpp"

namespace game {

// Loads every saveable found at start and saves them all whenever the application loses focus.
class SaveLoadHandler : public engine::Component {
 public:
  std::vector<engine::Ref<ISaveable>> objectsToSave;

  void OnStart() override;
  void OnFocusChanged(bool hasFocus) override;
};

}  // namespace game

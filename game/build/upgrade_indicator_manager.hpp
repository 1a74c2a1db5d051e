#pragma once
// The row of level marks of an upgrade button: one clone of the `indicatorPF` prefab per level,
// made once. Indicator i stands for level i + 1. A row too short for all of a long table's marks
// gets them smaller, so that they all stay inside it.
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "game/core/pools/prefab_templates.hpp"

namespace game {

class UpgradeLevelIndicator;

class UpgradeIndicatorManager : public engine::Component {
 public:
  std::string indicatorPF;  // prefab name
  std::vector<engine::Ref<UpgradeLevelIndicator>> indicators;

  void InitializeIndicators(int maxLevel);
  // Fills the indicators of the levels below `currentLevelIndex`; an index past the row fills
  // them all, a negative one none.
  void UpdateIndicators(int currentLevelIndex);

 private:
  float FitScale(int count, const engine::GameObject& mark) const;
  static void Shrink(engine::GameObject& mark, float scale);
  PrefabTemplates templates_;
};

// Registers UpgradeIndicatorManager and UpgradeLevelIndicator: its fields and operations, by the names data
// uses.
void RegisterUpgradeIndicatorTypes();

}  // namespace game

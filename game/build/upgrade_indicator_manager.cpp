/*
 * Builds the row of marks once from a template, then fills it from the left as levels are bought;
 * nothing here empties a mark again.
 */
#include "game/build/upgrade_indicator_manager.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "game/build/upgrade_level_indicator.hpp"

namespace game {

void UpgradeIndicatorManager::InitializeIndicators(int maxLevel) {
  engine::GameObject* pf = templates_.Get(transform(), indicatorPF);
  if (!pf) return;  // the template's own load error has been reported
  for (int i = 0; i < maxLevel; ++i) {
    engine::GameObject& clone = world().Instantiate(*pf, &transform());
    clone.SetActive(true);
    indicators.emplace_back(clone.GetComponent<UpgradeLevelIndicator>());
  }
}

void UpgradeIndicatorManager::UpdateIndicators(int currentLevelIndex) {
  // With five marks, index 2 fills marks 0 and 1; the clamp keeps the loop inside the list for
  // other values.
  const int n = std::clamp(currentLevelIndex, 0, static_cast<int>(indicators.size()));
  for (int i = 0; i < n; ++i)
    if (UpgradeLevelIndicator* ind = indicators[static_cast<size_t>(i)].Get()) ind->Fill();
}

}  // namespace game

/*
 * Builds a row of level marks from a prefab, sizes them to the row's width and fills those already
 * bought. The row has to be built before it is filled, because filling goes by the number of marks
 * made.
 */
#include "game/build/upgrade_indicator_manager.hpp"

#include <algorithm>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/build/upgrade_level_indicator.hpp"

namespace game {

void UpgradeIndicatorManager::InitializeIndicators(int maxLevel) {
  engine::GameObject* pf = templates_.Get(transform(), indicatorPF);
  if (!pf) return;  // the template's own load error has been reported
  // Measured once, before the loop and the spacing change below, since FitScale reads the spacing
  // that is then scaled.
  const float fit = FitScale(maxLevel, *pf);
  for (int i = 0; i < maxLevel; ++i) {
    engine::GameObject& clone = world().Instantiate(*pf, &transform());
    clone.SetActive(true);
    if (fit < 1.0f) Shrink(clone, fit);
    // A clone without the component still takes its place in the list, so index i keeps matching
    // level i + 1; UpdateIndicators skips the empty reference.
    indicators.emplace_back(clone.GetComponent<UpgradeLevelIndicator>());
  }
  if (fit < 1.0f)
    if (auto* row = GetComponent<engine::LayoutGroup>()) row->spacing *= fit;
}

// A long table's marks are made smaller, spacing and all, until the row holds every one of them:
// past the row's end they would run out of the button and over the panel.
float UpgradeIndicatorManager::FitScale(int count, const engine::GameObject& mark) const {
  const auto* rowRect = GetComponent<engine::UiRect>();
  const auto* markRect = mark.GetComponent<engine::UiRect>();
  const auto* row = GetComponent<engine::LayoutGroup>();
  if (!rowRect || !markRect || !row || count <= 0 ||
      row->direction != engine::LayoutGroup::Direction::Horizontal)
    return 1.0f;
  const float width = rowRect->sizeDelta.x - row->padding.x - row->padding.y;
  // Ten marks 20 wide with spacing 5 need 200 + 45 = 245. In a row with 180 left after padding the
  // scale is about 0.73, applied to marks and gaps alike.
  const float needed = count * markRect->sizeDelta.x + (count - 1) * row->spacing;
  if (needed <= width || needed <= 0.0f) return 1.0f;
  // The floor keeps the scale above zero even when padding leaves no width.
  return std::max(width / needed, 0.05f);
}

void UpgradeIndicatorManager::Shrink(engine::GameObject& mark, float scale) {
  std::vector<engine::UiRect*> rects;
  // Inactive rects are included, so a part shown later already has the reduced size.
  mark.GetComponentsInChildren(rects, /*includeInactive=*/true);
  for (engine::UiRect* r : rects) r->sizeDelta *= scale;
}

void UpgradeIndicatorManager::UpdateIndicators(int currentLevelIndex) {
  const int n = std::clamp(currentLevelIndex, 0, static_cast<int>(indicators.size()));
  // Marks are only ever filled here, never emptied, and each redraw calls Fill again on those
  // already filled, so Fill must bear being repeated.
  for (int i = 0; i < n; ++i)
    if (UpgradeLevelIndicator* ind = indicators[static_cast<size_t>(i)].Get()) ind->Fill();
}

void RegisterUpgradeIndicatorTypes() {
  engine::RegisterComponent<UpgradeIndicatorManager>("UpgradeIndicatorManager")
      .Field("indicatorPF", &UpgradeIndicatorManager::indicatorPF);
  engine::RegisterComponent<UpgradeLevelIndicator>("UpgradeLevelIndicator")
      .Field("filledImage", &UpgradeLevelIndicator::filledImage)
      .Op("Fill", &UpgradeLevelIndicator::Fill);
}

}  // namespace game

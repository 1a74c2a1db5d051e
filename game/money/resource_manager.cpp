#include "game/money/resource_manager.hpp"

#include <algorithm>

#include "engine/core/field_codec.hpp"
#include "game/core/data/tunable_stats.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/core/ui/ui_manager.hpp"
#include "game/money/money_amount.hpp"

namespace game {

void ResourceManager::OnCreate() {
  Singleton<ResourceManager>::OnCreate();
  ApplySharedStats(overrideStats, stats, &GeneralData::resources);
}

// The display is refreshed here and again by Load, whichever of the two runs last.
void ResourceManager::OnStart() { RefreshDisplay(); }

void ResourceManager::UpdateMoney(int amount) {
  const int before = stats.money;
  stats.money = AddMoney(before, amount);
  RefreshDisplay();
  // Listeners (income quests) count what came in, not what was asked for at the limit.
  onMoneyChanged.Invoke(static_cast<int>(static_cast<int64_t>(stats.money) - before));
}

void ResourceManager::Save() { SaveSystemManager::SaveField("money", stats.money); }

// Loading is not a change of the balance: no onMoneyChanged.
void ResourceManager::Load() {
  // No play saves a debt: a negative stored balance is a damaged save, and counts as none.
  stats.money = std::max(SaveSystemManager::LoadField("money", stats.money), 0);
  RefreshDisplay();
}

void ResourceManager::RefreshDisplay() const {
  if (UiManager* ui = UiManager::Instance()) ui->UpdateMoneyUI(stats.money);
}

void RegisterResourceManagerType() {
  engine::RegisterComponent<ResourceManager>("ResourceManager")
      .Field("overrideStats", &ResourceManager::overrideStats)
      .Field("stats", &ResourceManager::stats)
      .Op("UpdateMoney", &ResourceManager::UpdateMoney)
      .Op("Save", &ResourceManager::Save)
      .Op("Load", &ResourceManager::Load);
}

}  // namespace game

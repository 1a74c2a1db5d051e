#pragma once
// The money balance. Every change goes through UpdateMoney, which refreshes the money text and
// announces the signed change (not the new balance) on the class-wide onMoneyChanged. There are no
// bounds: callers that take money out keep within the balance themselves.
#include "engine/core/event.hpp"
#include "game/core/saveable.hpp"
#include "game/core/static_singleton.hpp"
#include "game/core/stats_records.hpp"

namespace game {

class ResourceManager : public Singleton<ResourceManager>, public ISaveable {
 public:
  using Stats = ResourceManagerStats;

  bool overrideStats = false;
  Stats stats;
  // Outlives every instance; listeners stay subscribed across scenes.
  static inline engine::Event<int> onMoneyChanged;

  void UpdateMoney(int amount);

  void Save() override;
  void Load() override;

  void OnCreate() override;
  void OnStart() override;

 private:
  void RefreshDisplay() const;
};

}  // namespace game

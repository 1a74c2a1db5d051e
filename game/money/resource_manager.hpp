#pragma once
// The money balance. Every change goes through UpdateMoney, which refreshes the money text and
// announces the signed change (not the new balance) on the class-wide onMoneyChanged. Callers that
// take money out keep within the balance themselves; the only bound is the int range, where the
// balance stops instead of wrapping, and the change announced is the one that really happened.
//
// Money in flight is in exactly one saved place at every moment. Whoever moves money between the
// balance and a saveable (a stack, a pile, a construction site) either moves it within one frame
// (take it out of one and put it into the other before returning) or keeps counting it in the
// saved value of the place it left until it lands. A save can come at any frame (a focus loss),
// and the run may end right after it, so money that is "on its way" in no saved value is lost,
// and money counted in two is made.
#include "engine/core/event.hpp"
#include "game/core/data/stats_records.hpp"
#include "game/core/frame/static_singleton.hpp"
#include "game/core/save/saveable.hpp"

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

// Registers ResourceManager with the engine; register_money_types.cpp calls it.
void RegisterResourceManagerType();

}  // namespace game

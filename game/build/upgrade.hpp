#pragma once
// One upgrade of an upgrade building: a table of levels, each with a price and a value, and a
// designer-wired event that receives the value of each level bought.
//
// Guarantees. Entry i of `priceValues` is level i + 1: an upgrade with n entries is bought at most
// n times and is maxed exactly when `levelIndex` reaches n. Buying costs the level's price, taken
// through ResourceManager::UpdateMoney; a level priced above the balance is not bought. A stored
// level is read within the table (past the end counts as maxed, below 0 as 0) and is written back
// only once something was bought, so a table shortened or lengthened later never loses the
// stored level. Each bought level's effect runs once per run: levels restored by a load run their
// effect once, later, through ApplyLoadedLevels, without the purchase's particle and punch (and
// through restoreAction instead, when it is wired).
// Assumptions. The building owns its upgrades and keeps them in place (a vector sized once).
#include <string>
#include <vector>

#include "engine/core/ui_event.hpp"
#include "engine/tween/tween_handle.hpp"
#include "game/core/save/saveable.hpp"

namespace game {

class Upgrade : public ISaveable {
 public:
  struct PriceValue {
    int price = 0;
    int value = 0;
  };
  // A table written as a curve: level k (from 0) costs basePrice * priceRatio^k, rounded, and
  // applies `value`. With `levels` above 0 it replaces `priceValues` when its building is made.
  struct PriceCurve {
    int basePrice = 0;
    float priceRatio = 1.0f;
    int levels = 0;
    int value = 0;
  };

  engine::UiEvent<int> upgradeAction;
  // Run in place of upgradeAction for levels bought in an earlier session, when it has calls: a
  // thing that shows its purchase with an animation is shown as already there.
  engine::UiEvent<int> restoreAction;
  std::string icon;  // sprite name
  std::string upgradeName;
  std::string description;  // one line of what a level does, under the name
  bool isMaxed = false;
  int levelIndex = 0;  // levels bought so far: the index of the next one
  std::vector<PriceValue> priceValues{PriceValue{}};
  PriceCurve priceCurve;
  engine::TweenHandle punchTween;

  // Buys the next level; false (and nothing changes) when maxed or when it costs more than the
  // balance.
  bool OnUpgrade();
  bool CanAfford() const;
  // The price of the next level; 0 when maxed.
  int NextPrice() const;
  int levelCount() const { return static_cast<int>(priceValues.size()); }

  void Save() override;
  void Load() override;
  // Runs the effect of every bought level whose effect has not run in this run, in order.
  void ApplyLoadedLevels();

  // The level a stored value stands for in a table of `levels` entries.
  static int LevelWithin(int stored, int levels);
  // The table a curve stands for; prices that would pass the int's range stop at its top.
  static std::vector<PriceValue> CurveTable(const PriceCurve& curve);
  // Why a curve cannot make a table (empty when it can).
  static std::string CheckCurve(const PriceCurve& curve);
  // The table from `priceCurve`, when it has levels.
  void ApplyPriceCurve();

 private:
  const std::string& Key() const { return key_.Of(upgradeName, "_upgrade"); }
  mutable NamedKey key_;
  int applied_ = 0;  // levels whose effect has run in this run
  bool bought_ = false;
};

// Registers Upgrade and its prices with the engine; register_build_types.cpp calls it.
void RegisterUpgradeTypes();

}  // namespace game

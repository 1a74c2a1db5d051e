/*
 * Turns a table of prices and values into purchases and replayed effects. A price curve, when
 * there is one, has to become the table first, because loading clamps the stored level to the
 * table's length. A purchase checks the balance, takes the money, catches up on loaded levels,
 * runs the new level's effect and only then moves the level on. Two counters carry the state:
 * levelIndex counts levels bought and applied_ counts effects already run, and the gap between
 * them is what a load still owes.
 */
#include "game/build/upgrade.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/tween/tween.hpp"
#include "game/build/checked_field.hpp"
#include "game/core/pools/particles_manager.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"

namespace game {

// The inner max keeps clamp's upper bound from falling below its lower one, which would be
// undefined. With 5 levels, a stored 7 gives 5 and a stored -2 gives 0.
int Upgrade::LevelWithin(int stored, int levels) { return std::clamp(stored, 0, std::max(levels, 0)); }

std::vector<Upgrade::PriceValue> Upgrade::CurveTable(const PriceCurve& curve) {
  std::vector<PriceValue> table;
  if (!CheckCurve(curve).empty()) return table;
  table.reserve(static_cast<size_t>(curve.levels));
  constexpr double kTop = static_cast<double>(std::numeric_limits<int>::max());
  double price = curve.basePrice;
  // The running price stays an unrounded double and only the stored entry is rounded, so rounding
  // errors don't build up: base 10 and ratio 1.5 give 10, 15, 23, 34. The cap comes before the
  // cast because casting a double beyond int's range is undefined.
  for (int k = 0; k < curve.levels; ++k) {
    table.push_back({static_cast<int>(std::min(std::round(price), kTop)), curve.value});
    price *= curve.priceRatio;
  }
  return table;
}

std::string Upgrade::CheckCurve(const PriceCurve& c) {
  if (c.levels < 1 || c.levels > 1000)
    return "levels must be from 1 to 1000, got " + std::to_string(c.levels);
  if (c.basePrice < 0) return "basePrice must not be negative, got " + std::to_string(c.basePrice);
  // Written as a negated comparison so that NaN, which fails every comparison, is refused too;
  // isfinite then refuses infinity.
  if (!(c.priceRatio >= 1.0f) || !std::isfinite(c.priceRatio))
    return "priceRatio must be a number of at least 1, got " + std::to_string(c.priceRatio);
  return {};
}

void Upgrade::ApplyPriceCurve() {
  if (priceCurve.levels <= 0) return;
  std::vector<PriceValue> table = CurveTable(priceCurve);
  // A curve that fails its check yields an empty table, and the hand-written priceValues stay in
  // use.
  if (!table.empty()) priceValues = std::move(table);
}

// A free level also returns 0, so a caller can't tell "maxed" from the price alone.
int Upgrade::NextPrice() const {
  const int next = std::max(levelIndex, 0);
  if (isMaxed || next >= levelCount()) return 0;
  return priceValues[static_cast<size_t>(next)].price;
}

bool Upgrade::CanAfford() const {
  if (isMaxed || levelIndex >= levelCount()) return false;
  const ResourceManager* bank = ResourceManager::Instance();
  // Without a ResourceManager the balance counts as 0, so only free levels can be bought.
  const int balance = bank ? bank->stats.money : 0;
  return NextPrice() <= balance;
}

bool Upgrade::OnUpgrade() {
  // Below the table counts as nothing bought: a negative index would read before the table.
  levelIndex = std::max(levelIndex, 0);
  if (isMaxed || levelIndex >= levelCount()) return false;
  if (!CanAfford()) return false;
  const int price = NextPrice();
  if (price != 0)
    if (ResourceManager* bank = ResourceManager::Instance()) bank->UpdateMoney(-price);
  // Levels loaded but not yet applied (a purchase in the frame of the load) come first; marking
  // this one applied would otherwise skip them for the rest of the run.
  ApplyLoadedLevels();
  upgradeAction.Invoke(priceValues[static_cast<size_t>(levelIndex)].value);
  // With 2 levels loaded and none applied, the call above runs entries 0 and 1, this purchase runs
  // entry 2, and applied_ becomes 3. The building's delayed ApplyLoadedLevels then finds nothing
  // left to run.
  applied_ = levelIndex + 1;
  if (Player* player = Player::Instance()) {
    if (ParticlesManager* fx = ParticlesManager::Instance())
      fx->SpawnParticle("levelUp", player->transform().position());
    // Completed rather than cut off: a punch cut mid-swing would leave the player's size there
    // for good, and the next punch would start (and end) from that size.
    engine::Tweens::Kill(punchTween, /*complete=*/true);
    punchTween = engine::Tweens::PunchScale(player->transform(), engine::Vec3(0.15f), 0.2f, 10, 1.0f);
  }
  // The level and bought_ change before the save is requested, since Save writes levelIndex and
  // writes nothing while bought_ is false.
  levelIndex += 1;
  bought_ = true;
  if (levelIndex == levelCount()) isMaxed = true;
  SaveLoadHandler::SaveSoon();
  return true;
}

void Upgrade::Save() {
  // Until something is bought the stored level is the truth: it may lie past this table.
  if (!bought_) return;
  SaveSystemManager::SaveField(Key(), levelIndex);
}

void Upgrade::Load() {
  // The current levelIndex is the default, so an upgrade with no stored level keeps the one its
  // data gave it. No effect runs here; ApplyLoadedLevels does that later.
  const int stored = SaveSystemManager::LoadField(Key(), levelIndex);
  levelIndex = LevelWithin(stored, levelCount());
  if (levelIndex >= levelCount()) isMaxed = true;
}

void Upgrade::ApplyLoadedLevels() {
  const int bought = std::min(levelIndex, levelCount());
  engine::UiEvent<int>& action = restoreAction.calls.empty() ? upgradeAction : restoreAction;
  // The member itself is the loop counter, so a second call repeats nothing: with levelIndex 3 and
  // applied_ 1, entries 1 and 2 run.
  for (; applied_ < bought; ++applied_) action.Invoke(priceValues[static_cast<size_t>(applied_)].value);
}

void RegisterUpgradeTypes() {
  using PV = Upgrade::PriceValue;
  engine::RegisterRecord<PV>("Upgrade.PriceValue");
  CheckedField(RegisteredType("Upgrade.PriceValue"), "price", &PV::price,
               [](int v, const engine::Json&) { return AtLeast("price", v, 0); });
  engine::TypeBuilder<PV>(RegisteredType("Upgrade.PriceValue")).Field("value", &PV::value);
  engine::RegisterRecord<Upgrade>("Upgrade")
      .Field("upgradeAction", &Upgrade::upgradeAction)
      .Field("restoreAction", &Upgrade::restoreAction)
      .Field("icon", &Upgrade::icon)
      .Field("upgradeName", &Upgrade::upgradeName)
      .Field("description", &Upgrade::description)
      .Field("isMaxed", &Upgrade::isMaxed);
  CheckedField(RegisteredType("Upgrade"), "levelIndex", &Upgrade::levelIndex,
               [](int v, const engine::Json&) { return AtLeast("levelIndex", v, 0); });
  engine::TypeBuilder<Upgrade>(RegisteredType("Upgrade")).Field("priceValues", &Upgrade::priceValues);
  using PC = Upgrade::PriceCurve;
  engine::RegisterRecord<PC>("Upgrade.PriceCurve")
      .Field("basePrice", &PC::basePrice)
      .Field("priceRatio", &PC::priceRatio)
      .Field("levels", &PC::levels)
      .Field("value", &PC::value);
  CheckedField(RegisteredType("Upgrade"), "priceCurve", &Upgrade::priceCurve,
               [](const PC& c, const engine::Json&) {
                 // Zero levels means no curve is used, so its other fields go unchecked; a
                 // negative count still reaches CheckCurve and is refused.
                 return c.levels == 0 ? std::string() : Upgrade::CheckCurve(c);
               });
}

}  // namespace game

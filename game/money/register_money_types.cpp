/*
 * Publishes the money balance, the grid stack and the pile to the engine's type registry under
 * string names, so that scene data can fill their fields and wired events can call their ops. Each
 * stacker's stats struct is registered as a record of its own, ahead of the component that holds
 * it in its `stats` field.
 */
#include "game/money/register_money_types.hpp"

#include "engine/core/field_codec.hpp"
#include "game/money/money_pile.hpp"
#include "game/money/money_stacker_basic.hpp"
#include "game/money/resource_manager.hpp"

namespace game {

void RegisterMoneyTypes() {
  using namespace engine;
  // The UpdateMoney op takes a signed amount and follows the same path as a call from code: wired
  // with 50 on a balance of 200 it leaves 250, refreshes the display and announces 50 to the
  // listeners.
  RegisterComponent<ResourceManager>("ResourceManager")
      .Field("overrideStats", &ResourceManager::overrideStats)
      .Field("stats", &ResourceManager::stats)
      .Op("UpdateMoney", &ResourceManager::UpdateMoney)
      .Op("Save", &ResourceManager::Save)
      .Op("Load", &ResourceManager::Load);

  using B = MoneyStackerBasic::Stats;
  // The strings are the keys that data is matched by and are independent of the C++ names. A
  // member can be renamed freely, but changing a string cuts off data written with the old one;
  // that goes for minFroce too, which is spelled alike in both.
  RegisterRecord<B>("MoneyStackerBasic.Stats")
      .Field("hasCapacity", &B::hasCapacity)
      .Field("maxHeight", &B::maxHeight)
      .Field("spreadDuration", &B::spreadDuration)
      .Field("shrinkDuration", &B::shrinkDuration)
      .Field("receiveDuration", &B::receiveDuration)
      .Field("receiveInterval", &B::receiveInterval)
      .Field("jumpPower", &B::jumpPower)
      .Field("sizeX", &B::sizeX)
      .Field("sizeZ", &B::sizeZ)
      .Field("itemSpacing", &B::itemSpacing)
      .Field("minFroce", &B::minFroce)
      .Field("maxForce", &B::maxForce)
      .Field("torqueForce", &B::torqueForce);
  // The bills on a stack are run-time state, never scene data: moneyStack is not a field.
  RegisterComponent<MoneyStackerBasic>("MoneyStackerBasic")
      .Field("money", &MoneyStacker::money)
      .Field("stats", &MoneyStackerBasic::stats)
      .Field("fullTxt", &MoneyStackerBasic::fullTxt)
      .Field("startPoint", &MoneyStackerBasic::startPoint)
      .Op("Collect", &MoneyStackerBasic::Collect)
      .Op("Test", &MoneyStackerBasic::Test)
      .Op("ShowFullText", &MoneyStackerBasic::ShowFullText)
      .Op("Save", &MoneyStackerBasic::Save)
      .Op("Load", &MoneyStackerBasic::Load);

  using P = MoneyPile::Stats;
  // Not interchangeable with the grid's record: the keys here are shrinkTime and receiveTime,
  // there shrinkDuration and receiveDuration, and a pile has no capacity or grid size.
  RegisterRecord<P>("MoneyPile.Stats")
      .Field("spreadDuration", &P::spreadDuration)
      .Field("shrinkTime", &P::shrinkTime)
      .Field("receiveTime", &P::receiveTime)
      .Field("receiveInterval", &P::receiveInterval)
      .Field("jumpPower", &P::jumpPower)
      .Field("minFroce", &P::minFroce)
      .Field("maxForce", &P::maxForce)
      .Field("torqueForce", &P::torqueForce);
  // moneyPoints and moneyStack are filled at run time.
  RegisterComponent<MoneyPile>("MoneyPile")
      .Field("money", &MoneyStacker::money)
      .Field("moneyParent", &MoneyPile::moneyParent)
      .Field("stats", &MoneyPile::stats)
      .Op("Collect", &MoneyPile::Collect)
      .Op("Test", &MoneyPile::Test)
      .Op("Test2", &MoneyPile::Test2)
      .Op("Save", &MoneyPile::Save)
      .Op("Load", &MoneyPile::Load);
}

}  // namespace game

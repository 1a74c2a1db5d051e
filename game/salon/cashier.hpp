#pragma once
// The cash desk. While cashing, it waits for the head of its queue tile to step onto the tile's
// own position (the pay spot), takes it out of the line, pays `stats` into `moneyStacker` from 1
// unit above it and sends it to `exitPoint`; then the next, until the line is empty.
//
// Guarantees. One cashing routine at most: StartCashing while one runs does nothing. Manual mode
// (the desk's Trigger wires StartCashing / StopCashing to the player arriving and leaving) takes
// money only while the player stands there; automatic mode switches `triggerObj` off at start.
// Whenever the tile gains a member while the desk is automatic or the player is at it, and no
// routine runs, one starts, so customers walking in through the tile's trigger are served too.
// A head that leaves the line before reaching the pay spot (carried off, switched off, gone) is
// skipped, never paid for, and nobody else pays in its place. A customer that has paid at any desk
// pays no more: taken out of a second desk's line, it is only sent on to that desk's exit.
// `customersServed` counts the pays taken, and is saved under "int" + the desk's object name +
// "Served", so a restart goes on counting from where the last run stopped.
// Assumptions. `tile`, `moneyStacker` and `exitPoint` are set; a desk missing one reports it once
// and takes no money.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"
#include "game/core/save/saveable.hpp"

namespace game {

class AiTile;
class AiTileTarget;
class MoneyStacker;

class Cashier : public engine::Component, public ISaveable {
 public:
  struct Stats {
    // Bills fly one by one: a pay of more than a stack holds is no pay anyone sees.
    static constexpr int kMaxBillsPerPay = 100;
    int meshPerPay = 0;
    int moneyPerPay = 0;
  };

  Stats stats;
  bool automateCashing = false;
  engine::Ref<engine::GameObject> exitPoint;
  engine::Ref<AiTile> tile;
  engine::Ref<MoneyStacker> moneyStacker;
  std::vector<engine::Ref<AiTileTarget>> testTargets;
  engine::Ref<engine::GameObject> triggerObj;
  engine::RoutineHandle cashingCoroutine;
  int customersServed = 0;

  void OnStart() override;

  void StartCashing();
  void StopCashing();
  void Enqueue(AiTileTarget& target);
  void TestTile();
  bool isCashing() const { return IsRoutineRunning(cashingCoroutine); }

  void Save() override;
  void Load() override;

  static constexpr float kPayDistance = 0.2f;

 private:
  NamedKey servedKey_;
  bool SetupComplete();
  void BeginCashing();
  void OnTileGained();
  void Pay(engine::Transform& source);
  engine::Routine CashingCoroutine();

  bool playerAtDesk_ = false;
  bool subscribed_ = false;
};

// Registers Cashier and its stats with the engine; register_salon_types.cpp calls it.
void RegisterCashierTypes();

}  // namespace game

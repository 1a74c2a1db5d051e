#pragma once
// A counter that buys what the player carries: while the player stands at it, one pickup per
// `exchangeInterval` jumps in while a bill jumps from `receivePoint` to the player; the balance
// grows by `moneyPerTransfer` when the bill lands.
//
// Money in flight is held here, saved under "int" + <object name> + "exchange", and goes to the
// balance when its bill lands; a game that is saved and closed with bills in the air credits that
// money one frame after the next start (once the balance has loaded). So every unit is in exactly
// one saved place at every moment: this counter or the balance.
// Re-entering restarts the routine on the stack current then (a running one is stopped first).
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"
#include "game/core/save/saveable.hpp"
#include "game/player/interactable.hpp"

namespace game {

class Stacker;

class ExchangeBuilding : public engine::Component, public IInteractable, public ISaveable {
 public:
  struct Stats {
    float exchangeInterval = 0;
    float transferDuration = 0;
    int moneyPerTransfer = 0;
    float itemJumpPower = 0;
  };

  Stats stats;
  engine::Ref<engine::GameObject> receivePoint;
  engine::Ref<engine::GameObject> buildingObj;
  engine::RoutineHandle exchangeCoroutine;

  void OnStart() override;
  void StartInteracting(Player& player) override;
  void StopInteracting() override;
  void Save() override;
  void Load() override;

  // Money on its way to the player, not yet in the balance.
  int moneyInFlight() const { return inFlight_; }

  static constexpr float kPunch = 0.18f;
  static constexpr float kPunchDuration = 0.15f;
  static constexpr float kSpin = 180.0f;

 private:
  engine::Routine ExchangeCoroutine(engine::Ref<Player> player, engine::Ref<Stacker> stacker);
  engine::Routine CreditAfterLoad();
  void Land(int amount);
  const std::string& SaveKey() const;
  mutable NamedKey saveKey_;

  int inFlight_ = 0;
  int loadedInFlight_ = 0;
};

// Registers ExchangeBuilding and its stats with the engine; register_salon_types.cpp calls it.
void RegisterExchangeBuildingTypes();

}  // namespace game

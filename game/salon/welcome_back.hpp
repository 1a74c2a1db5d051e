#pragma once
// Earnings while away: a start after time away offers what the automatic stations (the cash
// desks that cash by themselves) would have taken in that time, in a "Welcome back" panel, and
// one tap on its button credits it to the balance (one UpdateMoney, so the run's ledger counts it
// as earned).
//
// Guarantees. The time away is the wall clock between the last save and this start, read by the
// save handler before it saves again; a clock set back, or a gap under `minimumSeconds`, gives
// nothing, and at most `capSeconds` count. Each built automatic desk earns its `moneyPerPay`
// once per `secondsPerCustomer` of that time. An offer not yet collected is saved ("awayMoney")
// and offered again at the next start, with that start's own time away on top, the sum capped
// at what `capSeconds` would bring: quitting before the tap loses nothing, and tapping once
// credits once (the collection asks for a save at once).
//
// Assumptions. The scene's SaveLoadHandler says how long the game was away; without one (or
// with saving off) nothing is offered. The panel, its amount text and its button are designer
// references; any of them missing leaves the offer without a picture, and it is still saved.
#include <cstdint>

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/core/save/saveable.hpp"

namespace game {

class WelcomeBack : public engine::Component, public ISaveable {
 public:
  float capSeconds = 7200;        // time away that counts at most
  float minimumSeconds = 60;      // shorter absences earn nothing
  float secondsPerCustomer = 20;  // one pay per automatic desk this often while away
  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::Text> amountTxt;
  engine::Ref<engine::Button> collectBtn;

  static constexpr const char* kSaveKey = "awayMoney";

  // What the automatic desks built now earn in `seconds` away (after the minimum and the cap).
  int64_t EarningsFor(double seconds) const;
  // The money on offer, 0 when none.
  int offer() const { return offer_; }
  // Credits the offer to the balance and closes the panel (the button's tap).
  void Collect();

  void Save() override;
  void Load() override;
  void OnCreate() override;
  void OnUpdate() override;

 private:
  void Offer();
  void ShowPanel();
  int offer_ = 0;
  bool offered_ = false;
};

// Registers WelcomeBack with the engine; register_salon_types.cpp calls it.
void RegisterWelcomeBackType();

}  // namespace game

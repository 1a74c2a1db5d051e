#pragma once
// Money stacks: places in the salon where earned money waits until the player walks over it.
//
// Guarantees. A payment (ReceiveMoney) flies its bills from the payer into the stack and adds its
// money only once its closing wait is over; a collection credits everything held to the balance
// in one UpdateMoney call. The player's collider entering the stack's trigger collects, and so
// does a payment landing while the player stands inside (anywhere on the mat, edges included):
// nobody has to step off and on again to take what just arrived. The money held is
// saved under "int" + <object name> + "money", so stack names must be unique in a scene.
//
// Assumptions. Bills are pooled objects (tag "money"): a stack never creates or destroys one, it
// hands them back by deactivating them. The bills are a picture of the money, not a count of it:
// a loaded amount shows money / 10 bills (100 from 1000 on), whatever the payments were.
//
// Algorithm. Two kinds share this base: MoneyStackerBasic lays bills out in a world-aligned grid,
// MoneyPile puts them on designer-placed points and bursts them with physics when collected.
// Payers cannot tell them apart. Both lay out their loaded money one frame after their start hook,
// because the save handler loads in its own start hook, in no fixed order with theirs. A
// collection's "moneyBlast" goes under the mean x/z of the bills shown, or under the stack's
// anchor (grid start point, pile money parent) when money is held with no bill shown.
//
// Money in flight. A payment's money counts in `money` only at its end and a pile's collection
// empties `money` at once but credits the balance 0.85 s later, yet a save may come in between
// and the run end right after it. So the saved amount is `money` plus the payments still flying
// in plus the collections not yet credited: every unit of money is in exactly one saved place
// (this stack or the balance) at every frame. The same rule holds wherever money moves (see
// ResourceManager).
//
// Data. Each kind keeps its bills in `moneyStack`, a vector of checked handles used as a stack
// (back = top), so a bill that somebody destroyed reads as none instead of dangling.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "game/core/save/saveable.hpp"

namespace game {

class MoneyStacker : public engine::Component, public ISaveable {
 public:
  int money = 10;

  // One payment of `moneyAmount`, shown as `meshAmount` bills flying from `sourcePos` (world).
  // Returns at once; the payment completes over time.
  virtual void ReceiveMoney(engine::Vec3 sourcePos, int meshAmount, int moneyAmount) = 0;
  // Credits everything held to the balance.
  virtual void Collect() = 0;

  void Save() final;
  void Load() final;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDisable() override;

  // What a save writes now: `money` with the money still on its way in or out.
  int SavedMoney() const;

  // A received bill hops this high for this long where it lands.
  static constexpr float kBounceHeight = 0.12f;
  static constexpr float kBounceTime = 0.16f;
  // A collected bill's flight to the player: its time and the height of its arc; the top bill
  // leaves first and each next one a stagger later, the last within the wave's time.
  static constexpr float kCollectFlight = 0.3f;
  static constexpr float kCollectArc = 0.9f;
  static constexpr float kCollectStagger = 0.012f;
  static constexpr float kCollectWave = 0.25f;

 protected:
  // Bills shown for an amount at load: one per 10 money, at most 100 (from 1000 money on).
  static int BillsFor(int money) { return money < 1000 ? money / 10 : 100; }
  // A pooled bill at `position` (identity rotation unless given), or null without a pool.
  static engine::GameObject* TakeBill(engine::Vec3 position,
                                      engine::Quat rotation = engine::Quat(1, 0, 0, 0));
  // Back to the pool. Its tweens die with it, so a bill handed out again is never steered by
  // the flight of its previous use.
  static void ReleaseBill(engine::GameObject& bill);
  // A stack that goes away hands back the bills it still holds (lying, landing or bursting),
  // from `first` on: nobody else would ever switch them off, and the pool would keep cloning
  // round them. Its money stays where it was saved.
  static void ReleaseFrom(std::vector<engine::Ref<engine::GameObject>>& bills, size_t first);
  static bool GoingAway(const engine::GameObject& bill);
  // A received bill's flight: one arc of `jumpPower` onto `target` in `seconds`, then a small
  // hop there as it lands. Both end exactly on `target`.
  static void FlyIn(engine::GameObject& bill, engine::Vec3 target, float jumpPower, float seconds);
  // A collected bill arcs to the player's money point, `delay` seconds from now, and goes back
  // to the pool as it arrives; without a player to fly to it goes back at once.
  static void FlyToPlayer(engine::GameObject& bill, float delay);
  // When the bill `fromTop` places below the top leaves in a collection's wave.
  static float CollectDelay(size_t fromTop) {
    const float d = kCollectStagger * static_cast<float>(fromTop);
    return d < kCollectWave ? d : kCollectWave;
  }
  // The burst under the collected bills and the sparkle on the player's money point.
  static void SpawnBlast(engine::Vec3 centre);
  static void SpawnCollectEffect();
  // Mean world x and z of `bills` (y unused); `fallback` when there are none.
  static engine::Vec3 MeanXZ(const std::vector<engine::Ref<engine::GameObject>>& bills,
                             engine::Vec3 fallback);

  const std::string& SaveKey() const;
  mutable NamedKey saveKey_;
  bool Saveable();
  bool unnamedReported_ = false;

  // Set by the start hook until the loaded money's bills are laid out. The lay-out waits a frame
  // in a routine, and a routine dies with its object's deactivation: a stack hidden in that frame
  // (its building hidden by a site's load) lays out when it shows again.
  bool layOutDue_ = false;

  // A payment's closing wait is over: its money counts in `money` from now on.
  void Arrived(int moneyAmount);
  // Empties `money` for a collection.
  void TakeAll();

  // Payments whose closing wait is not over, and collections not yet credited to the balance.
  int64_t arriving_ = 0;
  int64_t leaving_ = 0;
  // Money that arrived before the first load (a stack paid while it waited to be shown for the
  // first time): the load puts it on top of the saved amount instead of overwriting it.
  int64_t arrivedUnloaded_ = 0;
  bool loaded_ = false;
  // Player colliders inside the trigger now.
  int playerInside_ = 0;
};

}  // namespace game

#pragma once
// A stacker that takes a touched item only once a cooldown ring over it has filled; walking away
// first cancels the ring.
//
// Guarantees. Single mode: one ring serves the touched items in order of contact; when it
// completes (or its item is left) it moves straight on to the next waiting item. Multiple mode:
// each touched item gets its own ring, taken from the rings stopped early (oldest first) or
// cloned from `cooldown`; a ring freed by leaving is reused, a completed one is not. In both
// modes the items already stacked, the items under a ring and (single mode) the waiting items
// all count against the capacity, so the stack never ends over capacity; a touch beyond it shows
// the full-stack pop-up and queues nothing. An item already waiting or under a ring is not taken
// twice. A stack switched off (with the player, getting into the car) cancels every ring and
// empties the queue: a ring that filled later would land its item on a hidden stack.
// Assumptions. As Stacker; the Player singleton exists by the start hook. Rings call back into
// the stacker only while it lives.
#include <deque>
#include <vector>

#include "game/carry/cooldown.hpp"
#include "game/carry/stacker.hpp"

namespace game {

class DelayedStacker : public Stacker {
 public:
  bool IsCarrying() const override {
    return HasItems() || !pickupsDict.empty() || !pickupsQueue.empty() || remainingPickup;
  }
  struct RunningRing {
    engine::Ref<Pickupable> pickupable;
    engine::Ref<Cooldown> cooldown;
  };

  bool enableMultiplePickup = false;
  engine::Ref<Cooldown> cooldown;
  std::vector<engine::Ref<Pickupable>> pickupsQueue;
  std::vector<RunningRing> pickupsDict;  // few entries: a flat list keeps contact order
  std::deque<engine::Ref<Cooldown>> usedCooldowns;
  engine::Ref<Pickupable> remainingPickup;

  void OnStart() override;
  void OnDisable() override;

 protected:
  void OnPlayerEnterTrigger(engine::Collider& collider) override;
  bool HasCapacity(Pickupable& pickupable) override;

 private:
  void StartPickingUp(Pickupable& pickupable);
  void OnPLayerExitTrigger(engine::Collider& collider);
  void StopPickingUp();
  void CheckNextPickup();
  bool IsWaiting(const Pickupable& pickupable) const;
  Cooldown* TakeRing();
};

// Registers DelayedStacker with the engine; register_carry_types.cpp calls it.
void RegisterDelayedStackerType();

}  // namespace game

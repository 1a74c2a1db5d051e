/*
 * Turns trigger contacts into timed pick-ups. A touch that passes the checks either gets a ring of
 * its own, recorded in pickupsDict, or joins pickupsQueue, whose front moves into remainingPickup
 * when the shared ring is free. A completed ring calls Pickup and clears the item's entry. A
 * player exit or OnDisable stops the ring instead, which calls nothing back, so those paths clear
 * the entries themselves. Stopped rings wait in usedCooldowns until TakeRing hands them out again.
 */
#include "game/carry/delayed_stacker.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "game/carry/stacker_fields.hpp"
#include "game/player/player.hpp"

namespace game {

void DelayedStacker::OnStart() {
  Stacker::OnStart();
  if (Player* player = Player::Instance())
    player->onTriggerExitEvent.Subscribe(*this, [this](engine::Collider& c) { OnPLayerExitTrigger(c); });
}

void DelayedStacker::OnDisable() {
  // Rings going down with the scene are left to it.
  auto stop = [](Cooldown* ring) {
    if (ring && !ring->isDestroyQueued()) ring->Stop();
  };
  // Stop does not run the completion, so the entries must be cleared here; the rings are kept for
  // the next touches.
  for (const RunningRing& r : pickupsDict) {
    stop(r.cooldown.Get());
    if (r.cooldown) usedCooldowns.push_back(r.cooldown);
  }
  pickupsDict.clear();
  pickupsQueue.clear();
  if (remainingPickup) {
    remainingPickup = nullptr;
    stop(cooldown.Get());
  }
}

bool DelayedStacker::HasCapacity(Pickupable& /*pickupable*/) {
  DropDeadPickups();
  // Everything already promised a place counts, so rings that complete never overfill the stack.
  const size_t promised =
      pickups.size() + pickupsDict.size() + pickupsQueue.size() + (remainingPickup ? 1 : 0);
  // With a capacity of 5, two items stacked, one under the ring and two queued make 5 promised, so
  // the next touch is refused although the stack itself still has three free places.
  if (static_cast<int>(promised) < Capacity()) return true;
  ShowFullPopUp();
  return false;
}

void DelayedStacker::OnPlayerEnterTrigger(engine::Collider& collider) {
  Pickupable* pickupable = OfferedItem(collider);
  // An item already waiting is turned away before the capacity check, so touching it again on a
  // full stack brings up no pop-up.
  if (!pickupable || IsWaiting(*pickupable) || !Answers(*pickupable)) return;
  if (!HasCapacity(*pickupable)) return;

  if (enableMultiplePickup) {
    Cooldown* ring = TakeRing();
    if (!ring) return;
    engine::Ref<DelayedStacker> self(this);
    engine::Ref<Pickupable> item(pickupable);
    // The entry goes in first: a ring never completes inside StartCooldown, but the list must
    // hold the item by the time it does.
    pickupsDict.push_back({item, ring});
    ring->StartCooldown(pickupable->transform(), [self, item] {
      if (!self) return;
      if (item) self->Pickup(*item);
      std::erase_if(self->pickupsDict, [&](const RunningRing& r) { return r.pickupable == item; });
    });
    return;
  }

  pickupsQueue.emplace_back(pickupable);
  // Through CheckNextPickup: a queued item destroyed meanwhile is skipped, never dereferenced.
  if (!remainingPickup) CheckNextPickup();
}

void DelayedStacker::StartPickingUp(Pickupable& pickupable) {
  remainingPickup = &pickupable;
  // Leaving the queue keeps the item from being counted twice in HasCapacity or started again by
  // CheckNextPickup.
  auto it = std::find(pickupsQueue.begin(), pickupsQueue.end(), &pickupable);
  if (it != pickupsQueue.end()) pickupsQueue.erase(it);
  if (!cooldown) return;
  engine::Ref<DelayedStacker> self(this);
  engine::Ref<Pickupable> item(&pickupable);
  cooldown->StartCooldown(pickupable.transform(), [self, item] {
    if (!self) return;
    if (item) self->Pickup(*item);
    // Cleared first, since StartPickingUp sets it again for the next item. That restarts this same
    // ring from inside its own completion; its fade-out has already begun by then, and
    // StartCooldown cancels it.
    self->remainingPickup = nullptr;
    self->CheckNextPickup();
  });
}

void DelayedStacker::CheckNextPickup() {
  std::erase_if(pickupsQueue, [](const engine::Ref<Pickupable>& p) { return !p; });
  if (!pickupsQueue.empty()) StartPickingUp(*pickupsQueue.front());
}

void DelayedStacker::OnPLayerExitTrigger(engine::Collider& collider) {
  // Exits are heard even while put away, so a ring never outlives the contact it was for.
  Pickupable* pickupable = collider.gameObject().GetComponent<Pickupable>();
  if (!pickupable) return;

  if (enableMultiplePickup) {
    auto it = std::find_if(pickupsDict.begin(), pickupsDict.end(),
                           [&](const RunningRing& r) { return r.pickupable == pickupable; });
    if (it != pickupsDict.end()) {
      // Copied out first, because erasing the entry destroys the Ref it holds.
      engine::Ref<Cooldown> ring = it->cooldown;
      pickupsDict.erase(it);
      if (ring) {
        ring->Stop();
        usedCooldowns.push_back(ring);
      }
      return;
    }
  }
  if (remainingPickup == pickupable) {
    StopPickingUp();
    return;
  }
  auto it = std::find(pickupsQueue.begin(), pickupsQueue.end(), pickupable);
  if (it != pickupsQueue.end()) pickupsQueue.erase(it);
}

void DelayedStacker::StopPickingUp() {
  // Stopped before the next item starts; the other way round, Stop would cancel the fill just
  // begun for that item.
  if (cooldown) cooldown->Stop();
  remainingPickup = nullptr;
  CheckNextPickup();
}

bool DelayedStacker::IsWaiting(const Pickupable& pickupable) const {
  if (remainingPickup == &pickupable) return true;
  if (std::find(pickupsQueue.begin(), pickupsQueue.end(), &pickupable) != pickupsQueue.end()) return true;
  return std::any_of(pickupsDict.begin(), pickupsDict.end(),
                     [&](const RunningRing& r) { return r.pickupable == &pickupable; });
}

Cooldown* DelayedStacker::TakeRing() {
  // Rings destroyed since they were stopped are skipped. With none left, `cooldown` serves only as
  // the model for a clone under the same parent.
  while (!usedCooldowns.empty()) {
    Cooldown* ring = usedCooldowns.front().Get();
    usedCooldowns.pop_front();
    if (ring) return ring;
  }
  if (!cooldown) return nullptr;
  engine::GameObject& copy = world().Instantiate(cooldown->gameObject(), cooldown->transform().parent());
  return copy.GetComponent<Cooldown>();
}

void RegisterDelayedStackerType() {
  RegisterStacker<DelayedStacker>("DelayedStacker")
      .Field("enableMultiplePickup", &DelayedStacker::enableMultiplePickup)
      .Field("cooldown", &DelayedStacker::cooldown);
}

}  // namespace game

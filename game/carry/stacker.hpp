#pragma once
// A stack of carried items on the player's back, laid out on a small grid that grows upwards.
//
// Guarantees. A stacker picks up each Pickupable whose own collider the player touches while the
// stacker's object is active and it has room (below capacity = sizeX * sizeZ * maxHeight); when
// full it shows the full-stack pop-up and leaves the item where it is. `pickups` is bottom
// first and an item's index is its slot. The class-wide OnPikcupAction is raised after every
// pick-up of any stacker; OnDropAction is raised by GetLastPickup while the handed-out item is
// still counted. GetPickup(type) raises nothing and closes the gap at once.
// A stacker with `takesOnlyType` set takes only things of `takenType` and is silent about the
// rest (no full-stack pop-up for a customer touched while bottles are carried). Among the
// player's two stacks the current one takes what it can; a thing it does not take goes to the
// other stack if that one takes it, which then becomes the current stack (shown again if it
// was put away). Any other stacker takes while its object is active.
// Assumptions. The Player singleton exists by the stacker's start hook.
// Slots. Index i sits in column i mod sizeX, row (i div sizeX) mod sizeZ, layer i div
// (sizeX * sizeZ): a row is centred on the stacker's origin along local x, rows go back along
// local -z and layers rise along y, each by its component of itemSpacing.
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/math.hpp"
#include "game/carry/pickupable.hpp"
#include "game/core/data/stats_records.hpp"

namespace engine {
class Collider;
}

namespace game {

class Stacker : public engine::Component {
 public:
  using Stats = StackerStats;

  bool overrideStats = false;
  Stats stats;
  bool takesOnlyType = false;
  Pickupable::Type takenType = Pickupable::Type::basic;
  std::vector<engine::Ref<Pickupable>> pickups;

  static inline engine::Event<Pickupable&> OnPikcupAction;
  static inline engine::Event<Pickupable&> OnDropAction;

  void OnStart() override;

  // The top item, handed out (OnDropAction first); null when empty. It stays a child of the
  // stacker until the caller re-parents it.
  Pickupable* GetLastPickup();
  // The topmost item of `type`, taken out without an event; the items above it drop a slot.
  Pickupable* GetPickup(Pickupable::Type type);
  bool HasItems() const { return !pickups.empty(); }
  // Holds something or has something on its way in (a ring filling over an item): a stack the
  // player must keep on show.
  virtual bool IsCarrying() const { return HasItems(); }
  bool Takes(const Pickupable& pickupable) const { return !takesOnlyType || pickupable.type == takenType; }
  int Capacity() const { return stats.sizeX * stats.sizeZ * stats.maxHeight; }
  engine::Vec3 GetPickupPosition(int index) const;
  void FixPositions();

 protected:
  virtual void OnPlayerEnterTrigger(engine::Collider& collider);
  virtual bool HasCapacity(Pickupable& pickupable);
  void Pickup(Pickupable& pickupable);
  // The item a contact offers: a live Pickupable on the collider's own object whose collider has
  // not been switched off by an earlier pick-up. Null otherwise.
  static Pickupable* OfferedItem(engine::Collider& collider);
  static void ShowFullPopUp();
  // Whether this stacker, rather than another of the player's, answers a touch of `pickupable`;
  // a stack of the player's that answers in place of the current one becomes current.
  bool Answers(const Pickupable& pickupable);
  // Items destroyed while carried leave the list, and the items above them move down a slot.
  void DropDeadPickups();
};

// Registers Stacker with the engine; register_carry_types.cpp calls it.
void RegisterStackerType();

}  // namespace game

#pragma once
// Anything the player can carry: salon items (basic) and customers (humanoid, PickupableAi).
//
// Guarantees. Pickup re-parents the item under a stack (world position kept), jumps it into its
// slot while turning it upright over `stats.transferDuration`, and disables its collider at once
// so it raises no further contacts; on landing it plays the "resourceReceive" effect parented to
// the item and pops its scale. Drop does the same move out of a stack with the caller's ease,
// power and time, and leaves the collider disabled. The four hooks around the moves are where
// customers swap animation, shrink and stop walking. The picture stretches as the item leaves
// and squashes as it lands (a Squash, added at creation when the item has none), without
// touching the scale the pop and the customers' shrink move.
// Assumptions. Stacks decide where an item goes; the item only moves. The effect and sound
// singletons may be missing (a bare test scene): their parts are then skipped.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/tween/ease.hpp"
#include "game/core/data/stats_records.hpp"

namespace engine {
class Animator;
class GameObject;
class Collider;
class Transform;
}  // namespace engine

namespace game {

class Pickupable : public engine::Component {
 public:
  enum class Type : int { basic = 0, humanoid = 1 };
  using Stats = PickupableStats;

  Type type = Type::basic;
  engine::Ref<engine::Animator> animator;  // what services address; unused here
  bool overrideStats = false;
  Stats stats;
  engine::Ref<engine::Collider> collider;
  bool playSound = false;
  // Off for things that must stay where they are even when touched: a customer that has been
  // served walks to the desk and the exit on its own.
  bool canBePickedUp = true;

  void OnCreate() override;

  void Pickup(engine::Transform& parent, engine::Vec3 desLocalPos);
  void Drop(engine::Transform& parent, engine::Vec3 desLocalPos, engine::Ease ease, float jumpPower,
            float jumpTime);
  // Destroys every component of the item's object (this one included); the transform stays.
  void RemoveAllComponents();

  virtual void OnDropStart() {}
  virtual void OnDropFinish() {}
  virtual void OnPickupStart() {}
  virtual void OnPickupFinish();

  static constexpr float kPunchDuration = 0.25f;

  // The picture's squash (positive) or stretch (negative) for a moment, on whatever has a
  // Squash: items and customers as they land on or leave a stack, a seat or a shelf.
  static void Squish(engine::GameObject& object, float amount, float seconds);
  static constexpr float kLandSquash = 0.2f;
  static constexpr float kLandSquashTime = 0.3f;
  static constexpr float kLeaveStretch = -0.15f;
  static constexpr float kLeaveStretchTime = 0.25f;
};

// Registers Pickupable and DelayedPickup (no fields of its own): its fields and operations, by the names data
// uses.
void RegisterPickupableTypes();

}  // namespace game

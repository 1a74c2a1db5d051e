#pragma once
// A queue of customers. Each frame the head walks to the leader point `follow` and every other
// member walks to where the one ahead of it stands now, so the line follows its head like a chain.
//
// Guarantees. AddToQueue appends a member with stopping distance `spacing` (and `fixedAiSpeed`
// in fixed-speed mode), switches its first collider off and punches its scale; a target that is
// already a member, that this tile has dequeued in the customer's current visit, or that cannot walk (its
// agent is off: carried, seated, boarding) is ignored, so a paid customer whose collider comes back on inside
// the tile's trigger never joins (and pays) again. Dequeue hands the head out with its speed
// reset, its collider on and, when it has one, its capsule radius at 10; a dequeued customer can
// no longer be picked up. A member that is carried off by the player, or that leaves the game,
// leaves the line.
// onMemberAdded is raised after every admission (the cash desk starts on it).
// Assumptions. Members carry a navigation agent; the leader point is the tile's own transform
// until SetFollow moves it (a customer car does while boarding).
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "game/salon/ai_tile_target.hpp"

namespace game {

class Pickupable;

class AiTile : public engine::Component {
 public:
  std::vector<engine::Ref<AiTileTarget>> tileTargets;
  float spacing = 2.0f;
  float punchSize = 0.2f;
  engine::Ref<engine::GameObject> follow;
  bool useFixedSpeed = false;
  float fixedAiSpeed = 0.0f;

  engine::Event<> onMemberAdded;

  void OnStart() override;
  void OnUpdate() override;

  void AddToQueue(AiTileTarget& target);
  void SetFollow(engine::GameObject* newFollow) { follow = newFollow; }
  AiTileTarget* GetFirst() const;
  // The former head, or null when the queue is empty.
  AiTileTarget* Dequeue();
  bool IsEmpty() const { return tileTargets.empty(); }
  bool IsMember(const AiTileTarget& target) const;
  bool HasDequeued(const AiTileTarget& target) const;

  static constexpr float kDequeuedRadius = 10.0f;
  static constexpr float kPunchDuration = 0.3f;

 private:
  void LeaveIfCarried(Pickupable& pickupable);
  void DropGone();
};

// Registers AiTile with the engine; register_salon_types.cpp calls it.
void RegisterAiTileType();

}  // namespace game

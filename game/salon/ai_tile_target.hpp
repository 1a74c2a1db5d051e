#pragma once
// Lets a customer stand in a queue tile. It owns the follow-speed rule: a member far behind its
// leader runs (speed = remaining distance ^ speedModifier) and slows sharply as it closes in.
#include <array>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {
class NavMeshAgent;
}

namespace game {

class AiTileTarget : public engine::Component {
 public:
  engine::Ref<engine::NavMeshAgent> agent;
  float speedModifier = 1.5f;
  float initialSpeed = 0.0f;

  void OnStart() override;

  // The remaining distance is read before the new destination is planned: it is that of the
  // path to the previous one. Without an agent nothing happens.
  void UpdateDestination(engine::Vec3 desPos, bool modifySpeed);
  void ResetSpeed();
  // The agent, found now if the start hook has not run yet (a tile may take a member first).
  engine::NavMeshAgent* Agent();
  // The next UpdateDestination plans even if the point has not moved (the agent was switched
  // off and on, or somebody else steered it).
  void ForgetPlan() { hasPlan_ = false; }
  // Set by the desk that took this customer's pay: a customer pays once, whichever desk's line it
  // walks into afterwards.
  bool paid() const { return paid_; }
  void MarkPaid() { paid_ = true; }
  // A tile never takes back a customer it has handed out in this visit (it walks on through the
  // tile's trigger); a few tiles at most see one visit.
  bool DequeuedBy(engine::ObjectId tile) const;
  void NoteDequeuedBy(engine::ObjectId tile);
  // Remembers the capsule's radius before a tile widens it, to give it back at the next visit.
  void NoteRadius(float radius);
  // A new visit: unpaid, no tile has handed it out, the capsule's radius and the agent's speed
  // and stopping distance as they were at the start.
  void BeginVisit();

  static constexpr int kMaxTiles = 6;

 private:
  bool found_ = false;
  bool hasPlan_ = false;
  bool paid_ = false;
  bool radiusKnown_ = false;
  float plainRadius_ = 0.0f;
  float plainStopping_ = -1.0f;
  int dequeuedCount_ = 0;
  std::array<engine::ObjectId, kMaxTiles> dequeuedBy_{};
  engine::Vec3 planned_{0.0f};
};

// Registers AiTileTarget with the engine; register_salon_types.cpp calls it.
void RegisterAiTileTargetType();

}  // namespace game

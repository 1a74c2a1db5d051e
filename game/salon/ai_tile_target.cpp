#include "game/salon/ai_tile_target.hpp"

#include <cmath>

#include "engine/core/field_codec.hpp"
#include "engine/core/game_object.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"

namespace game {

namespace {
// A leader that moved less than this since the last plan keeps the path already planned:
// re-planning a line of sixty customers every frame for nothing costs more than the whole queue.
constexpr float kReplanDistance = 0.01f;
}  // namespace

void AiTileTarget::OnStart() { Agent(); }

engine::NavMeshAgent* AiTileTarget::Agent() {
  if (!found_) {
    found_ = true;
    agent = GetComponent<engine::NavMeshAgent>();
    if (agent) {
      initialSpeed = agent->speed;
      plainStopping_ = agent->stoppingDistance;
    }
  }
  return agent.Get();
}

void AiTileTarget::UpdateDestination(engine::Vec3 desPos, bool modifySpeed) {
  engine::NavMeshAgent* a = Agent();
  if (!a) return;
  if (modifySpeed) a->speed = std::pow(a->remainingDistance(), speedModifier);
  const engine::Vec3 d = planned_ - desPos;
  if (hasPlan_ && glm::dot(d, d) <= kReplanDistance * kReplanDistance) return;
  hasPlan_ = a->SetDestination(desPos);
  planned_ = desPos;
}

void AiTileTarget::ResetSpeed() {
  if (engine::NavMeshAgent* a = Agent()) a->speed = initialSpeed;
}

}  // namespace game

namespace game {

bool AiTileTarget::DequeuedBy(engine::ObjectId tile) const {
  for (int i = 0; i < dequeuedCount_; ++i)
    if (dequeuedBy_[static_cast<size_t>(i)] == tile) return true;
  return false;
}

void AiTileTarget::NoteDequeuedBy(engine::ObjectId tile) {
  if (DequeuedBy(tile)) return;
  // More tiles than that in one visit is a loop in the scene; the oldest is forgotten.
  if (dequeuedCount_ == kMaxTiles) {
    for (int i = 1; i < kMaxTiles; ++i)
      dequeuedBy_[static_cast<size_t>(i - 1)] = dequeuedBy_[static_cast<size_t>(i)];
    --dequeuedCount_;
  }
  dequeuedBy_[static_cast<size_t>(dequeuedCount_++)] = tile;
}

void AiTileTarget::NoteRadius(float radius) {
  if (radiusKnown_) return;
  radiusKnown_ = true;
  plainRadius_ = radius;
}

void AiTileTarget::BeginVisit() {
  paid_ = false;
  hasPlan_ = false;
  dequeuedCount_ = 0;
  if (radiusKnown_)
    if (auto* capsule = GetComponent<engine::CapsuleCollider>()) capsule->radius = plainRadius_;
  if (engine::NavMeshAgent* a = Agent()) {
    a->speed = initialSpeed;
    if (plainStopping_ >= 0.0f) a->stoppingDistance = plainStopping_;
  }
}

void RegisterAiTileTargetType() {
  engine::RegisterComponent<AiTileTarget>("AiTileTarget")
      .Field("agent", &AiTileTarget::agent)
      .Field("speedModifier", &AiTileTarget::speedModifier)
      .Field("initialSpeed", &AiTileTarget::initialSpeed)
      .Op("ResetSpeed", &AiTileTarget::ResetSpeed);
}

}  // namespace game

#include "game/salon/ai_tile_target.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/nav/nav_mesh_agent.hpp"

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
    if (agent) initialSpeed = agent->speed;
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

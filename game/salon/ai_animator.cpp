/*
 * Finds the customer's animator and agent at start, then turns the agent's velocity into the
 * walk's "speed" each update. AI::PickSkin redirects `anim` when the skin changes.
 */
#include "game/salon/ai_animator.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/core/game_object.hpp"
#include "engine/nav/nav_mesh_agent.hpp"

namespace game {

void AiAnimator::OnStart() {
  anim = gameObject().GetComponentInChildren<engine::Animator>();
  agent = GetComponent<engine::NavMeshAgent>();
}

void AiAnimator::OnUpdate() {
  engine::Animator* a = anim.Get();
  engine::NavMeshAgent* nav = agent.Get();
  // A maxAnimSpeed of 0 skips the update and so avoids the division by zero.
  if (!a || !nav || maxAnimSpeed == 0.0f) return;
  a->SetFloat("speed", glm::length(nav->velocity()) / maxAnimSpeed);
}

void RegisterAiAnimatorType() {
  engine::RegisterComponent<AiAnimator>("AiAnimator")
      .Field("anim", &AiAnimator::anim)
      .Field("maxAnimSpeed", &AiAnimator::maxAnimSpeed)
      .Field("agent", &AiAnimator::agent);
}

}  // namespace game

/*
 * Moves the player through the navigation agent. Enable switches the agent on, each update sends
 * it to the follow target and turns its velocity into an animation speed, and Disable undoes all
 * of it.
 */
#include "game/player/player_navmesh_movement.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "game/player/player_animator.hpp"

namespace game {

void PlayerNavmeshMovement::SetFollowTarget(engine::Transform* followTarget) {
  // Keeps the target's object rather than its transform; the position is read anew in each update.
  follow = followTarget ? &followTarget->gameObject() : nullptr;
}

void PlayerNavmeshMovement::SetDestination(engine::Vec3 desPos) {
  if (engine::NavMeshAgent* a = agent.Get()) a->SetDestination(desPos);
}

void PlayerNavmeshMovement::Enable() {
  if (engine::NavMeshAgent* a = agent.Get()) a->SetEnabled(true);
}

// The animation gets the fraction of the agent's top speed: moving at 2 with a speed of 4 plays
// 0.5.
void PlayerNavmeshMovement::UpdateMovements() {
  engine::NavMeshAgent* a = agent.Get();
  if (!a) return;
  if (engine::GameObject* target = follow.Get()) a->SetDestination(target->transform().position());
  // An agent configured with no speed never moves; read that as standing still.
  const float speed = a->speed > 0.0f ? glm::length(a->velocity()) / a->speed : 0.0f;
  if (PlayerAnimator* anim = playerAnimator.Get()) anim->SetMoveAnimation(speed);
}

void PlayerNavmeshMovement::Disable() {
  if (PlayerAnimator* anim = playerAnimator.Get()) anim->SetMoveAnimation(0.0f);
  // Forgetting the target keeps a later Enable from chasing it again; SetFollowTarget has to be
  // called anew.
  follow = nullptr;
  if (engine::NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
}

void RegisterPlayerNavmeshMovementType() {
  engine::RegisterComponent<PlayerNavmeshMovement>("PlayerNavmeshMovement")
      .Field("agent", &PlayerNavmeshMovement::agent)
      .Field("playerAnimator", &PlayerNavmeshMovement::playerAnimator)
      .Field("follow", &PlayerNavmeshMovement::follow);
}

}  // namespace game

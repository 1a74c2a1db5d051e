/*
 * Passes the walking speed to the animator's "speed" float, doing nothing while no animator is
 * wired, and exposes that link, both controller names and SetMoveAnimation to the engine by name.
 */
#include "game/player/player_animator.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/field_codec.hpp"

namespace game {

void PlayerAnimator::SetMoveAnimation(float unitSpeed) {
  if (engine::Animator* a = animator.Get()) a->SetFloat("speed", unitSpeed);
}

void RegisterPlayerAnimatorType() {
  engine::RegisterComponent<PlayerAnimator>("PlayerAnimator")
      .Field("animator", &PlayerAnimator::animator)
      .Field("defAnimation", &PlayerAnimator::defAnimation)
      .Field("carryinAnimation", &PlayerAnimator::carryinAnimation)
      .Op("SetMoveAnimation", &PlayerAnimator::SetMoveAnimation);
}

}  // namespace game

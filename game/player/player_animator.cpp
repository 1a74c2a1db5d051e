/*
 * Hands the walking speed to the animator, doing nothing when none is set.
 */
#include "game/player/player_animator.hpp"

#include "engine/anim/animator.hpp"

namespace game {

void PlayerAnimator::SetMoveAnimation(float unitSpeed) {
  if (engine::Animator* a = animator.Get()) a->SetFloat("speed", unitSpeed);
}

}  // namespace game

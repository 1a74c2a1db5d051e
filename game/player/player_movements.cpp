/*
 * Walks the character from the joystick. Each update turns the stick into a ground vector, drops
 * it if the resulting speed is too small, and otherwise moves the controller, turns the body and
 * feeds the animation from that one vector. Enable and Disable show and hide the joystick around
 * these updates.
 */
#include "game/player/player_movements.hpp"

#include <algorithm>

#include "engine/core/field_codec.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/data/tunable_stats.hpp"
#include "game/core/frame/helpers.hpp"
#include "game/core/ui/ui_manager.hpp"
#include "game/player/player_animator.hpp"

namespace game {

void PlayerMovements::OnCreate() { ApplySharedStats(overrideStats, stats, &GeneralData::playerMovements); }

void PlayerMovements::OnStart() {
  // The UiManager's joystick replaces whatever was wired; without a manager the wired one stays.
  if (UiManager* ui = UiManager::Instance()) joystick = ui->joystick;
}

float PlayerMovements::GetCurrentSpeed() const {
  const engine::CharacterController* cc = characterController.Get();
  return cc ? glm::length(cc->velocity()) : 0.0f;
}

void PlayerMovements::Enable() {
  if (engine::Joystick* j = joystick.Get()) {
    j->gameObject().SetActive(true);
    j->Release();
  }
}

void PlayerMovements::Disable() {
  if (engine::Joystick* j = joystick.Get()) j->gameObject().SetActive(false);
  // No further update runs once this state is left, so the walk has to be zeroed here or it would
  // keep playing.
  if (PlayerAnimator* a = playerAnimator.Get()) a->SetMoveAnimation(0.0f);
}

void PlayerMovements::UpdateMovements() {
  const engine::Vec3 d = Helpers::JoystickGroundDirection(joystick.Get());
  unitSpeed = glm::length(d);

  PlayerAnimator* anim = playerAnimator.Get();
  // The threshold is a speed, not a deflection: with moveSpeed 5 and minMoveSpeed 0.5, a
  // deflection of 0.08 gives 0.4 and is ignored, while 0.2 gives 1.0 and walks. Returning here
  // also keeps the current facing.
  if (unitSpeed * stats.moveSpeed < stats.minMoveSpeed) {
    if (anim) anim->SetMoveAnimation(0.0f);
    return;
  }
  const float dt = world().time.deltaTime;
  if (engine::CharacterController* cc = characterController.Get()) cc->Move(d * stats.moveSpeed * dt);
  const engine::Quat target = engine::LookRotation(d, engine::Up());
  // At rotationSpeed 10 a 0.02 s frame turns 0.2 of the way; a 0.2 s frame would give 2, and the
  // clamp stops it from overshooting the target.
  const float t = std::clamp(stats.rotationSpeed * dt, 0.0f, 1.0f);
  transform().SetRotation(engine::Nlerp(transform().rotation(), target, t));
  if (anim) anim->SetMoveAnimation(unitSpeed);
}

void RegisterPlayerMovementsType() {
  engine::RegisterComponent<PlayerMovements>("PlayerMovements")
      .Field("characterController", &PlayerMovements::characterController)
      .Field("joystick", &PlayerMovements::joystick)
      .Field("playerAnimator", &PlayerMovements::playerAnimator)
      .Field("overrideStats", &PlayerMovements::overrideStats)
      .Field("stats", &PlayerMovements::stats)
      .Field("unitSpeed", &PlayerMovements::unitSpeed)
      // For designer-wired effects (upgrades): the walking speed grows by the given units per second.
      .Op("AddMoveSpeed", std::function<void(PlayerMovements&, const engine::OpArg&)>(
                              [](PlayerMovements& m, const engine::OpArg& arg) {
                                m.stats.moveSpeed += engine::TypeBuilder<PlayerMovements>::ArgAs<float>(arg);
                              }));
}

}  // namespace game

/*
 * Reacts to the class-wide pickup and drop events by changing the controller of the player's
 * animator. Both handlers go through one helper, which finds the animator by way of the Player
 * singleton.
 */
#include "game/player/rig_controller.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/field_codec.hpp"
#include "game/player/player.hpp"
#include "game/player/player_animator.hpp"

namespace game {

namespace {
// `which` selects the name field to read, so the name is taken from the live PlayerAnimator at the
// moment of the swap. If the player, its PlayerAnimator or the animator is missing, nothing
// changes.
void SwapPlayerController(const std::string PlayerAnimator::*which) {
  Player* player = Player::Instance();
  if (!player) return;
  PlayerAnimator* playerAnimator = player->GetComponent<PlayerAnimator>();
  if (!playerAnimator || !playerAnimator->animator) return;
  playerAnimator->animator->SetController(playerAnimator->*which);
}
}  // namespace

void RigController::OnStart() {
  Stacker::OnPikcupAction.Subscribe(*this, [this](Pickupable& p) { OnPickup(p); });
  Stacker::OnDropAction.Subscribe(*this, [this](Pickupable& p) { OnDrop(p); });
}

void RigController::OnPickup(Pickupable& pickupable) {
  if (pickupable.type == Pickupable::Type::humanoid) SwapPlayerController(&PlayerAnimator::carryinAnimation);
}

void RigController::OnDrop(Pickupable& /*pickupable*/) {
  // The item being handed out is still counted: one left means the stack is about to be empty.
  if (stacker && stacker->pickups.size() == 1) SwapPlayerController(&PlayerAnimator::defAnimation);
}

void RegisterRigControllerType() {
  engine::RegisterComponent<RigController>("RigController")
      .Field("rig", &RigController::rig)
      .Field("stacker", &RigController::stacker);
}

}  // namespace game

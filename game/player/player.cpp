/*
 * Relays the character's trigger contacts, first to the event listeners and then to the touched
 * station, and keeps `stacker` on the stack that stations work with.
 */
#include "game/player/player.hpp"

#include "engine/physics/collider.hpp"
#include "game/player/interactable.hpp"

namespace game {

void Player::OnStart() {
  if (Stacker* first = gameObject().GetComponentInChildren<Stacker>()) stacker = first;
}

void Player::OnTriggerEnter(engine::Collider& other) {
  // The stacks hear the contact before the station does.
  onTriggerEnterEvent.Invoke(other);
  if (IInteractable* station = other.gameObject().GetComponentInParent<IInteractable>())
    station->StartInteracting(*this);
}

void Player::OnTriggerExit(engine::Collider& other) {
  onTriggerExitEvent.Invoke(other);
  if (IInteractable* station = other.gameObject().GetComponentInParent<IInteractable>())
    station->StopInteracting();
}

void Player::ChangeStackerTo_Item() { ChangeStackerTo(item_stacker.Get()); }
void Player::ChangeStackerTo_AI() { ChangeStackerTo(ai_stacker.Get()); }

void Player::ChangeStackerTo(Stacker* chosen) {
  // A null choice changes nothing: the active stack and `stacker` both stay as they were.
  if (!chosen) return;
  // Carried items are children of their stack and vanish with it.
  if (engine::Transform* parent = chosen->transform().parent())
    for (engine::Transform* child : parent->children()) child->gameObject().SetActive(false);
  // Has to come after the loop, which has just switched off the chosen stack along with its
  // siblings.
  chosen->gameObject().SetActive(true);
  stacker = chosen;
}

}  // namespace game

/*
 * Passes the player's trigger contacts on, first to event listeners and then to a station found
 * from the touched collider, and decides which carrying stack is in use. The shared state is
 * `stacker`: the start hook may set it, ChangeStackerTo switches it, and StackHolding tries it
 * before the others.
 */
#include "game/player/player.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/physics/collider.hpp"
#include "game/player/interactable.hpp"

namespace game {

void Player::OnStart() {
  // A stack found here replaces the one set in the scene, which stays only when the search finds
  // none.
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
  if (!chosen) return;
  // Carried things are children of their stack and would vanish with it: a stack still carrying
  // something stays on the player, only the empty ones are put away.
  if (engine::Transform* parent = chosen->transform().parent())
    for (engine::Transform* child : parent->children()) {
      const Stacker* sibling = child->gameObject().GetComponent<Stacker>();
      if (sibling && sibling != chosen && sibling->IsCarrying()) continue;
      // Children without a Stacker are switched off too, and so is the chosen stack, so it must be
      // switched on after the loop.
      child->gameObject().SetActive(false);
    }
  chosen->gameObject().SetActive(true);
  stacker = chosen;
}

// Only the top item counts: a stack with the wanted type beneath another type does not match.
Stacker* Player::StackHolding(Pickupable::Type type) const {
  const auto topIs = [type](Stacker* s) {
    if (!s || !s->gameObject().activeInHierarchy() || s->pickups.empty()) return false;
    const Pickupable* top = s->pickups.back().Get();
    return top && top->type == type;
  };
  if (topIs(stacker.Get())) return stacker.Get();
  // A stack left active because it still carried something can match here; ai_stacker wins over
  // item_stacker.
  for (Stacker* s : {ai_stacker.Get(), item_stacker.Get()})
    if (s != stacker.Get() && topIs(s)) return s;
  return nullptr;
}

void RegisterPlayerType() {
  engine::RegisterComponent<Player>("Player")
      .Field("moneySpawnPoint", &Player::moneySpawnPoint)
      .Field("stacker", &Player::stacker)
      .Field("item_stacker", &Player::item_stacker)
      .Field("ai_stacker", &Player::ai_stacker)
      .Op("ChangeStackerTo_Item", &Player::ChangeStackerTo_Item)
      .Op("ChangeStackerTo_AI", &Player::ChangeStackerTo_AI);
}

}  // namespace game

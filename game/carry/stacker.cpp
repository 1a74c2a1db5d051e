#include "game/carry/stacker.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "game/carry/stacker_fields.hpp"
#include "game/core/data/tunable_stats.hpp"
#include "game/core/ui/ui_manager.hpp"
#include "game/player/player.hpp"

namespace game {

void Stacker::OnStart() {
  ApplySharedStats(overrideStats, stats, &GeneralData::stacker);
  // Owned by this stacker, so the player's event never calls into a destroyed one. The call is
  // virtual: a derived stacker's own handling runs.
  if (Player* player = Player::Instance())
    player->onTriggerEnterEvent.Subscribe(*this, [this](engine::Collider& c) { OnPlayerEnterTrigger(c); });
}

void Stacker::OnPlayerEnterTrigger(engine::Collider& collider) {
  Pickupable* pickupable = OfferedItem(collider);
  if (!pickupable || !Answers(*pickupable)) return;
  if (HasCapacity(*pickupable)) Pickup(*pickupable);
}

bool Stacker::Answers(const Pickupable& pickupable) {
  if (!Takes(pickupable)) return false;
  Player* player = Player::Instance();
  if (!player || !player->Owns(*this)) return gameObject().activeInHierarchy();
  Stacker* current = player->stacker.Get();
  if (current == this) return gameObject().activeInHierarchy();
  // The current stack takes this kind itself (or none is set): not ours to take.
  if (!current || current->Takes(pickupable)) return false;
  player->ChangeStackerTo(this);
  return gameObject().activeInHierarchy();
}

bool Stacker::HasCapacity(Pickupable& /*pickupable*/) {
  DropDeadPickups();
  if (static_cast<int>(pickups.size()) < Capacity()) return true;
  ShowFullPopUp();
  return false;
}

void Stacker::Pickup(Pickupable& pickupable) {
  const engine::Vec3 slot = GetPickupPosition(static_cast<int>(pickups.size()));
  pickupable.Pickup(transform(), slot);
  pickups.emplace_back(&pickupable);
  OnPikcupAction.Invoke(pickupable);
}

engine::Vec3 Stacker::GetPickupPosition(int index) const {
  const int sizeX = std::max(stats.sizeX, 1), sizeZ = std::max(stats.sizeZ, 1);
  const int column = index % sizeX;
  const int row = (index / sizeX) % sizeZ;
  const int layer = index / (sizeX * sizeZ);
  const engine::Vec3 s = stats.itemSpacing;
  return {s.x * column - 0.5f * s.x * (sizeX - 1), s.y * layer, -s.z * row};
}

Pickupable* Stacker::GetLastPickup() {
  DropDeadPickups();
  if (pickups.empty()) return nullptr;
  Pickupable* top = pickups.back().Get();
  // Listeners see the item still counted (the carrying animation checks for the last one).
  OnDropAction.Invoke(*top);
  auto it = std::find(pickups.begin(), pickups.end(), top);
  // A listener took it already (a take from inside the announcement): it is that caller's, and
  // this one gets the next top, announced in its turn.
  if (it == pickups.end()) return GetLastPickup();
  pickups.erase(it);
  return top;
}

Pickupable* Stacker::GetPickup(Pickupable::Type type) {
  DropDeadPickups();
  for (size_t i = pickups.size(); i-- > 0;) {
    Pickupable* p = pickups[i].Get();
    if (p->type != type) continue;
    pickups.erase(pickups.begin() + static_cast<std::ptrdiff_t>(i));
    FixPositions();
    return p;
  }
  return nullptr;
}

void Stacker::FixPositions() {
  for (size_t i = 0; i < pickups.size(); ++i)
    if (Pickupable* p = pickups[i].Get())
      p->transform().SetLocalPosition(GetPickupPosition(static_cast<int>(i)));
}

Pickupable* Stacker::OfferedItem(engine::Collider& collider) {
  // A collider switched off by a pick-up earlier in the same contact pass belongs to an item
  // already on its way into a stack.
  if (!collider.enabled()) return nullptr;
  Pickupable* p = collider.gameObject().GetComponent<Pickupable>();
  return p && p->canBePickedUp ? p : nullptr;
}

void Stacker::ShowFullPopUp() {
  if (UiManager* ui = UiManager::Instance())
    if (ui->maxResourcePopUp) ui->maxResourcePopUp->PopUp();
}

// The items above a gap close it at once, as GetPickup does: the next item goes into the slot
// after the top one, which must then be free.
void Stacker::DropDeadPickups() {
  if (std::erase_if(pickups, [](const engine::Ref<Pickupable>& p) { return !p; }) > 0) FixPositions();
}

void RegisterStackerType() { RegisterStacker<Stacker>("Stacker"); }

}  // namespace game

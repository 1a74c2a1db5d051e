/*
 * Refills empty places from two lists: slots_, fixed at the first update, remembers each place and
 * the item last put there, while owned_ holds the items that may be reused. Each update finds the
 * first empty slot and, once next_ has passed, Stock fills it with what SpareItem returns. Nothing
 * reports an item leaving; OnShelf works that out from the item's own state.
 */
#include "game/salon/item_supply.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/tween.hpp"
#include "game/carry/pickupable.hpp"

namespace game {

void ItemSupply::Warm() {
  ready_ = true;
  if (!items) return;
  for (engine::Transform* t : items->transform().children()) {
    // A child without a Pickupable still makes a slot, which counts as empty and gets stocked.
    Slot slot{t->localPosition(), t->localRotation(), nullptr};
    if (auto* p = t->gameObject().GetComponent<Pickupable>()) {
      slot.item = p;
      owned_.emplace_back(p);
    }
    slots_.push_back(slot);
  }
  // Six slots, for example, reserve room for sixteen items.
  owned_.reserve(slots_.size() * 2 + 4);
}

bool ItemSupply::OnShelf(const Slot& slot) const {
  const Pickupable* p = slot.item.Get();
  if (!p || !p->gameObject().activeSelf() || !items) return false;
  const engine::Transform* parent = p->transform().parent();
  return parent == &items->transform() && p->canBePickedUp;
}

int ItemSupply::stocked() const {
  int n = 0;
  for (const Slot& s : slots_)
    if (OnShelf(s)) ++n;
  return n;
}

Pickupable* ItemSupply::SpareItem() {
  for (const auto& ref : owned_)
    if (Pickupable* p = ref.Get(); p && !p->gameObject().activeSelf()) return p;
  engine::GameObject* model = templates_.Get(transform(), prefab);
  if (!model || !items) return nullptr;
  engine::GameObject& clone = world().Instantiate(*model, &items->transform());
  auto* p = clone.GetComponent<Pickupable>();
  if (!p) {
    world().Destroy(clone);
    return nullptr;
  }
  owned_.emplace_back(p);
  return p;
}

void ItemSupply::Stock(Slot& slot) {
  Pickupable* p = SpareItem();
  if (!p) return;
  // A reused item may still have a tween running, which would pull it away from its slot.
  engine::Tweens::KillTweensOf(p->transform());
  p->transform().SetParent(&items->transform(), false);
  p->transform().SetLocalPosition(slot.localPosition);
  p->transform().SetLocalRotation(slot.localRotation);
  p->transform().SetLocalScale(engine::Vec3(1.0f));
  p->canBePickedUp = true;
  p->gameObject().SetActive(true);
  if (engine::Collider* c = p->collider.Get()) c->SetEnabled(true);
  slot.item = p;
  ++restocked;
}

void ItemSupply::OnUpdate() {
  if (!ready_) Warm();
  const double now = world().time.time;
  Slot* empty = nullptr;
  for (Slot& s : slots_)
    if (!OnShelf(s)) {
      empty = &s;
      break;
    }
  if (!empty || restockInterval <= 0.0f) {
    // Moving the deadline on while the shelf is full starts the wait at the last full frame: with
    // an interval of 8, a slot emptied just after 20 is filled at about 28.
    next_ = now + restockInterval;
    return;
  }
  if (now < next_) return;
  Stock(*empty);
  // Set even when Stock found no item, so a failed try waits a whole interval too.
  next_ = now + restockInterval;
}

void RegisterItemSupplyType() {
  engine::RegisterComponent<ItemSupply>("ItemSupply")
      .Field("items", &ItemSupply::items)
      .Field("prefab", &ItemSupply::prefab)
      .Field("restockInterval", &ItemSupply::restockInterval)
      .Field("restocked", &ItemSupply::restocked);
}

}  // namespace game

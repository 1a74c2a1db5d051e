/*
 * Judges the salon from the live scene and keeps no result between calls. A station's mat comes
 * from its trigger colliders, a chair's freedom from its own state, and a customer's waiting from
 * its pickup flag together with what it is parented under.
 */
#include "game/autoplay/salon_sight.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "game/autoplay/salon_helper.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/carry/stacker.hpp"
#include "game/player/player.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/skami.hpp"

namespace game {

float FlatDistance(engine::Vec3 a, engine::Vec3 b) { return glm::length(engine::Vec2(a.x - b.x, a.z - b.z)); }

engine::Vec3 MatOf(const engine::GameObject& station, float* reach) {
  static thread_local std::vector<engine::Collider*> colliders;
  colliders.clear();
  station.GetComponentsInChildren(colliders);
  for (engine::Collider* c : colliders) {
    if (!c->isTrigger || !c->isActiveAndEnabled()) continue;
    engine::Vec3 centre, half;
    c->WorldBounds(centre, half);
    // The longer half side counts: a box with half extents 0.6 by 0.4 gives a reach of 0.6.
    if (reach) *reach = std::max(half.x, half.z);
    return {centre.x, 0.0f, centre.z};
  }
  if (reach) *reach = 0.5f;
  const engine::Vec3 p = station.transform().position();
  return {p.x, 0.0f, p.z};
}

bool ChairFree(const Skami& chair) {
  return chair.isActiveAndEnabled() && !chair.hasCustomer && !chair.isReserved() && chair.dropPoint.Get() &&
         chair.mesh.Get();
}

bool Waiting(const AI& ai) {
  const PickupableAi* p = ai.gameObject().GetComponent<PickupableAi>();
  if (!p || !p->canBePickedUp) return false;
  // The walk goes up to the root, so a customer nested several levels below a chair, stacker,
  // player or helper still counts as held.
  for (const engine::Transform* t = ai.transform().parent(); t; t = t->parent()) {
    const engine::GameObject& o = t->gameObject();
    if (o.GetComponent<Skami>() || o.GetComponent<Stacker>() || o.GetComponent<Player>() ||
        o.GetComponent<SalonHelper>())
      return false;
  }
  return true;
}

}  // namespace game

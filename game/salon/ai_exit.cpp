/*
 * Lists the customers touching the door's trigger and checks them every update, because touching
 * it comes before standing in it. Polling also catches one whose target turns paid while already
 * inside.
 */
#include "game/salon/ai_exit.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/field_codec.hpp"
#include "engine/physics/collider.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/ai_tile_target.hpp"

namespace game {

namespace {
bool Leaving(const AI& ai) {
  const AiTileTarget* target = ai.GetComponent<AiTileTarget>();
  return target && target->paid();
}
}  // namespace

void AiExit::OnTriggerEnter(engine::Collider& other) {
  AI* ai = other.gameObject().GetComponent<AI>();
  if (!ai) return;
  // One entry per customer, however often it enters, keeps customersGone from counting it twice.
  for (const auto& r : inside_)
    if (r.Get() == ai) return;
  inside_.emplace_back(ai);
}

void AiExit::OnTriggerExit(engine::Collider& other) {
  AI* ai = other.gameObject().GetComponent<AI>();
  if (!ai) return;
  std::erase_if(inside_, [ai](const engine::Ref<AI>& r) { return r.Get() == ai; });
}

void AiExit::OnUpdate() {
  if (inside_.empty()) return;
  const auto* box = GetComponent<engine::BoxCollider>();
  // Without a box collider the door is a unit square around this object.
  engine::Vec3 centre = transform().position(), half(0.5f);
  if (box) box->WorldBounds(centre, half);
  // `i` advances only past kept entries, as erasing moves the next one into the same slot.
  for (size_t i = 0; i < inside_.size();) {
    AI* ai = inside_[i].Get();
    if (!ai || !ai->gameObject().activeInHierarchy()) {
      inside_.erase(inside_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // Height is ignored. With centre.x 2 and half.x 1, a customer at x 3.2 stays listed and one at
    // 2.9 may go.
    const engine::Vec3 p = ai->transform().position();
    if (Leaving(*ai) && std::abs(p.x - centre.x) <= half.x && std::abs(p.z - centre.z) <= half.z) {
      inside_.erase(inside_.begin() + static_cast<std::ptrdiff_t>(i));
      ++customersGone;
      ai->gameObject().SetActive(false);
      continue;
    }
    ++i;
  }
}

void RegisterAiExitType() {
  engine::RegisterComponent<AiExit>("AiExit").Field("customersGone", &AiExit::customersGone);
}

}  // namespace game

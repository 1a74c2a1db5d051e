#include "game/salon/ai_tile.hpp"

#include <algorithm>

#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/tween.hpp"
#include "game/carry/stacker.hpp"
#include "game/salon/ai_tile_fields.hpp"

namespace game {

void AiTile::OnStart() {
  if (!follow) follow = &gameObject();
  // A customer on the player's back walks nowhere: the line closes up behind it.
  Stacker::OnPikcupAction.Subscribe(*this, [this](Pickupable& p) { LeaveIfCarried(p); });
}

bool AiTile::IsMember(const AiTileTarget& target) const {
  return std::any_of(tileTargets.begin(), tileTargets.end(),
                     [&](const auto& t) { return t.Get() == &target; });
}

bool AiTile::HasDequeued(const AiTileTarget& target) const { return target.DequeuedBy(objectId()); }

void AiTile::AddToQueue(AiTileTarget& target) {
  if (IsMember(target) || HasDequeued(target)) return;
  engine::NavMeshAgent* agent = target.Agent();
  // Its agent is off while it is carried, seated or jumping into a car: it cannot walk a line,
  // and a line holding it would later hand it to the desk or a car from the player's back.
  if (agent && !agent->enabled()) return;
  if (agent) {
    agent->stoppingDistance = spacing;
    if (useFixedSpeed) agent->speed = fixedAiSpeed;
  }
  target.ForgetPlan();
  tileTargets.emplace_back(&target);
  if (engine::Collider* c = target.GetComponent<engine::Collider>()) c->SetEnabled(false);
  engine::Tweens::PunchScale(target.transform(), engine::Vec3(1.0f) * punchSize, kPunchDuration, 1, 1.0f);
  onMemberAdded.Invoke();
}

AiTileTarget* AiTile::GetFirst() const { return tileTargets.empty() ? nullptr : tileTargets.front().Get(); }

AiTileTarget* AiTile::Dequeue() {
  DropGone();
  if (tileTargets.empty()) return nullptr;
  AiTileTarget* head = tileTargets.front().Get();
  tileTargets.erase(tileTargets.begin());
  head->NoteDequeuedBy(objectId());
  head->ResetSpeed();
  head->ForgetPlan();
  if (engine::Collider* c = head->GetComponent<engine::Collider>()) c->SetEnabled(true);
  if (auto* capsule = head->GetComponent<engine::CapsuleCollider>()) {
    head->NoteRadius(capsule->radius);
    capsule->radius = kDequeuedRadius;
  }
  // On its way out (paid, or boarding a car): its wide collider must not hand it to a player
  // standing within reach.
  if (auto* pickupable = head->GetComponent<Pickupable>()) pickupable->canBePickedUp = false;
  return head;
}

void AiTile::DropGone() {
  std::erase_if(tileTargets, [](const engine::Ref<AiTileTarget>& t) {
    return !t || !t->gameObject().activeInHierarchy();
  });
}

void AiTile::LeaveIfCarried(Pickupable& pickupable) {
  AiTileTarget* target = pickupable.GetComponent<AiTileTarget>();
  if (!target || !IsMember(*target)) return;
  std::erase_if(tileTargets, [&](const engine::Ref<AiTileTarget>& t) { return t.Get() == target; });
  target->ResetSpeed();
  target->ForgetPlan();
}

void AiTile::OnUpdate() {
  if (tileTargets.empty()) return;
  DropGone();
  engine::Vec3 lead = follow ? follow->transform().position() : transform().position();
  const bool modifySpeed = !useFixedSpeed;
  for (auto& ref : tileTargets) {
    AiTileTarget* member = ref.Get();
    member->UpdateDestination(lead, modifySpeed);
    lead = member->transform().position();
  }
}

void RegisterAiTileType() { RegisterTile<AiTile>("AiTile"); }

}  // namespace game

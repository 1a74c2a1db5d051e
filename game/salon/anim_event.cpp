#include "game/salon/anim_event.hpp"

#include <algorithm>

#include "engine/core/field_codec.hpp"
#include "engine/core/saturating.hpp"
#include "engine/core/world.hpp"
#include "engine/fx/particle_effect.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/money/money_stacker.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/skami.hpp"

namespace game {

void AnimEvent::Pay() {
  if (!SetupReport::Require(*this, "AnimEvent", "moneyStacker", bool(moneyStacker),
                            "the service is not paid"))
    return;
  const engine::Vec3 from = (source ? source->transform() : transform()).position() + engine::Vec3(0, 1, 0);
  moneyStacker->ReceiveMoney(from, stats.meshPerPay, stats.moneyPerPay);
  // The customer in the chair has had this service paid for: a restart from here on must not
  // seat it for the same service again.
  if (Skami* chair = ownerSkami.Get(); chair && chair->hasCustomer)
    if (PickupableAi* seated = chair->customerPickupable.Get())
      if (AI* ai = seated->GetComponent<AI>()) ai->servicePaid = true;
}

void AnimEvent::AddMoneyPerPay(int amount) {
  stats.moneyPerPay = engine::SaturatingAdd(stats.moneyPerPay, amount, 0);
}

void AnimEvent::Release() {
  if (!SetupReport::Require(*this, "AnimEvent", "ownerSkami", bool(ownerSkami),
                            "the customer is not released"))
    return;
  ownerSkami->UnJumpCustomer();
}

void AnimEvent::SpawnParticle() {
  if (!particleObj) return;
  const engine::Vec3 at = (particleSpawnPoint ? particleSpawnPoint->transform() : transform()).position();
  const engine::Quat upright(1, 0, 0, 0);
  // A worker snips several times a service, all day: a spark that has played out waits for the
  // next snip instead of a new clone each time (and the clone's particle list, and its tree).
  for (const engine::Ref<engine::GameObject>& kept : sparks_) {
    engine::GameObject* fx = kept.Get();
    if (!fx || fx->activeSelf() || fx->isDestroyQueued()) continue;
    fx->transform().SetPosition(at);
    fx->transform().SetRotation(upright);
    fx->SetActive(true);
    return;
  }
  std::erase_if(sparks_, [](const engine::Ref<engine::GameObject>& r) { return !r; });
  engine::GameObject& fx = world().Instantiate(*particleObj, at, upright);
  // The template's own stop action may end it; a kept spark only goes to sleep.
  if (auto* effect = fx.GetComponent<engine::ParticleEffect>())
    effect->stopAction = engine::ParticleStopAction::Deactivate;
  sparks_.emplace_back(&fx);
  fx.SetActive(true);
}

void RegisterAnimEventType() {
  engine::RegisterComponent<AnimEvent>("AnimEvent")
      .Field("particleObj", &AnimEvent::particleObj)
      .Field("particleSpawnPoint", &AnimEvent::particleSpawnPoint)
      .Field("ownerSkami", &AnimEvent::ownerSkami)
      .Field("moneyStacker", &AnimEvent::moneyStacker)
      .Field("source", &AnimEvent::source)
      .Field("stats", &AnimEvent::stats)
      .Op("SpawnParticle", &AnimEvent::SpawnParticle)
      .Op("AddMoneyPerPay", &AnimEvent::AddMoneyPerPay)
      .Op("OnDabanvaStart", &AnimEvent::OnDabanvaStart)
      .Op("OnDabanvaEnd", &AnimEvent::OnDabanvaEnd)
      .Op("OnTmisChringStart", &AnimEvent::OnTmisChringStart)
      .Op("OnTmisChringEnd", &AnimEvent::OnTmisChringEnd)
      .Op("OnManikurStart", &AnimEvent::OnManikurStart)
      .Op("OnManikurEnd", &AnimEvent::OnManikurEnd);
}

}  // namespace game

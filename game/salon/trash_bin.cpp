/*
 * Feeds the player's carried stack into a bin through one timed routine. StartInteracting checks
 * the receive point and starts the routine, which sends the last pickup off on a jump, waits, and
 * looks at the stack again until it is empty or gone. Hiding the item and playing the effects
 * happen in each jump's completion callback, apart from the loop.
 */
#include "game/salon/trash_bin.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/tween/tween.hpp"
#include "game/carry/stacker.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/pools/particles_manager.hpp"
#include "game/player/player.hpp"

namespace game {

void TrashBin::StartInteracting(Player& player) {
  if (!SetupReport::Require(*this, "TrashBin", "receivePoint", bool(receivePoint), "the bin takes nothing"))
    return;
  StopRoutine(collectCoroutine);
  collectCoroutine = StartRoutine(CollectCoroutine(player.stacker));
}

void TrashBin::StopInteracting() { StopRoutine(collectCoroutine); }

engine::Routine TrashBin::CollectCoroutine(engine::Ref<Stacker> stacker) {
  while (stacker && stacker->HasItems() && receivePoint) {
    Pickupable* pickup = stacker->GetLastPickup();
    if (!pickup) break;
    // The callback runs after the jump, when the item, point or building may be gone, so it holds
    // refs and tests each one.
    engine::Ref<engine::GameObject> item(&pickup->gameObject());
    engine::Ref<engine::GameObject> point = receivePoint, body = buildingObj;
    engine::Tweens::Jump(pickup->transform(), receivePoint->transform().position(), stats.jumpPower, 1,
                         stats.transferDuration)
        .OnComplete([item, point, body] {
          if (item) item->SetActive(false);
          if (ParticlesManager* fx = ParticlesManager::Instance(); fx && point)
            fx->SpawnParticle("resourceReceive", point->transform().position());
          if (body)
            engine::Tweens::PunchScale(body->transform(), engine::Vec3(kPunch), kPunchDuration, 10, 1.0f);
        });
    // The wait is for the interval and not the landing: with an interval of 0.1 and a duration of
    // 0.5, about five items are in the air at once.
    co_await engine::WaitForSeconds{stats.transferInterval};
  }
}

void RegisterTrashBinTypes() {
  using TS = TrashBin::Stats;
  engine::RegisterRecord<TS>("TrashBin.Stats")
      .Field("transferInterval", &TS::transferInterval)
      .Field("transferDuration", &TS::transferDuration)
      .Field("jumpPower", &TS::jumpPower);
  engine::RegisterComponent<TrashBin>("TrashBin")
      .Field("stats", &TrashBin::stats)
      .Field("receivePoint", &TrashBin::receivePoint)
      .Field("buildingObj", &TrashBin::buildingObj)
      .Op("StopInteracting", &TrashBin::StopInteracting);
}

}  // namespace game

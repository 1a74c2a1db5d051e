/*
 * Boards a queue of customers with two kinds of routine. GetInCoroutine points the line at
 * aiStandPoint and dequeues one customer per interval; for each it starts a GetInCar, which walks,
 * turns, jumps and hides that customer. Since objects can be destroyed during a wait, the customer
 * is held by ref and tested again after each one.
 */
#include "game/vehicles/ai_car.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/salon/ai_animator.hpp"
#include "game/salon/ai_tile.hpp"

namespace game {

bool AiCar::SetupComplete() {
  const char* effect = "the car boards nobody";
  bool ok = SetupReport::Require(*this, "AiCar", "aiStandPoint", bool(aiStandPoint), effect);
  // The call stands before && ok so that it runs even when the first check failed, and both
  // missing points get reported.
  ok = SetupReport::Require(*this, "AiCar", "receivePoint", bool(receivePoint), effect) && ok;
  return ok;
}

void AiCar::StartPickingUp(AiTile& tile) {
  if (!SetupComplete()) return;
  StartRoutine(GetInCoroutine(&tile));
}

void AiCar::TestPickUp() {
  if (!SetupReport::Require(*this, "AiCar", "aiTile", bool(aiTile), "the car boards nobody")) return;
  StartPickingUp(*aiTile);
}

engine::Routine AiCar::GetInCoroutine(engine::Ref<AiTile> tile) {
  const double pause = stats.pickupInterval;
  if (!tile) co_return;
  tile->SetFollow(aiStandPoint.Get());
  for (;;) {
    if (!tile) co_return;
    AiTileTarget* taken = tile->Dequeue();
    if (!taken) {
      tile->SetFollow(&tile->gameObject());
      co_return;
    }
    // Not awaited, so a slow walker does not hold up the next dequeue.
    StartRoutine(GetInCar(&taken->gameObject()));
    co_await engine::WaitForSeconds{pause};
  }
}

engine::Routine AiCar::GetInCar(engine::Ref<engine::GameObject> target) {
  if (!target || !aiStandPoint || !receivePoint) co_return;
  engine::Ref<engine::NavMeshAgent> agent(target->GetComponent<engine::NavMeshAgent>());
  AiAnimator* aiAnim = target->GetComponentInChildren<AiAnimator>(true);
  engine::Ref<engine::Animator> anim(aiAnim ? aiAnim->anim.Get() : nullptr);
  // Remembered before the jump swaps the controller, so the customer gets its own back before it
  // is hidden.
  const std::string ownController = anim ? anim->controllerName() : std::string();
  if (agent) {
    agent->stoppingDistance = 0.0f;
    agent->speed = stats.aiSpeed;
    agent->SetDestination(aiStandPoint->transform().position());
    // An agent destroyed on the way also ends the wait.
    engine::WaitUntil arrived{[agent] { return !agent || agent->remainingDistance() < kArriveDistance; }};
    co_await arrived;
  }
  if (!target) co_return;
  const engine::Vec3 car = receivePoint->transform().position();
  engine::Transform& t = target->transform();
  // Aiming at the customer's own height keeps the turn level, whatever the height of receivePoint.
  engine::Tweens::LookAt(t, {car.x, t.position().y, car.z}, stats.beforeJumptDuration);
  co_await engine::WaitForSeconds{stats.beforeJumptDuration};
  if (!target) co_return;
  // The agent is off for the jump so that it does not steer the transform against the tween.
  if (agent) agent->SetEnabled(false);
  engine::Tweens::Jump(target->transform(), car, kJumpPower, 1, stats.jumpDuration);
  if (anim && !animController.empty()) anim->SetController(animController);
  co_await engine::WaitForSeconds{stats.jumpDuration};
  if (anim && !ownController.empty()) anim->SetController(ownController);
  if (agent) agent->SetEnabled(true);
  // A customer switched off by something else during the jump is not counted.
  if (target && target->activeSelf()) {
    target->SetActive(false);
    ++customersBoarded;
  }
  engine::Tweens::PunchScale(transform(), engine::Vec3(kPunch), kPunchDuration, 1, 1.0f);
}

void RegisterAiCarTypes() {
  // The customer car at the yard's stop, which takes paid customers away.
  using AS = AiCar::Stats;
  engine::RegisterRecord<AS>("AiCar.Stats")
      .Field("aiSpeed", &AS::aiSpeed)
      .Field("beforeJumptDuration", &AS::beforeJumptDuration)
      .Field("jumpDuration", &AS::jumpDuration)
      .Field("pickupInterval", &AS::pickupInterval);
  // Both op names run TestPickUp, so a wired StartPickingUp boards the car's own aiTile and takes
  // no tile from the caller.
  engine::RegisterComponent<AiCar>("AiCar")
      .Field("stats", &AiCar::stats)
      .Field("receivePoint", &AiCar::receivePoint)
      .Field("aiStandPoint", &AiCar::aiStandPoint)
      .Field("animController", &AiCar::animController)
      .Field("aiTile", &AiCar::aiTile)
      .Field("customersBoarded", &AiCar::customersBoarded)
      .Op("StartPickingUp", &AiCar::TestPickUp)
      .Op("TestPickUp", &AiCar::TestPickUp);
}

}  // namespace game

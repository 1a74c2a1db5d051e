#include "game/money/money_stacker.hpp"

#include <algorithm>

#include "engine/physics/rigidbody.hpp"

#include "engine/physics/collider.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/pools/object_pooler.hpp"
#include "game/core/pools/particles_manager.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/money/money_amount.hpp"
#include "game/player/player.hpp"

namespace game {

const std::string& MoneyStacker::SaveKey() const { return saveKey_.Of(gameObject().name, "money"); }

int MoneyStacker::SavedMoney() const { return AddMoney(money, arriving_ + leaving_); }

// A stack with no name would keep its money under "int" + "money", the balance's own key: one
// of the two would overwrite the other at every save, and at load the stack would copy the
// balance. It is named once and kept out of saving instead.
bool MoneyStacker::Saveable() {
  if (!gameObject().name.empty()) return true;
  if (!unnamedReported_)
    SetupReport::Problem(*this, "MoneyStacker",
                         "the object has no name, so its key \"int\" + name + \"money\" would be the "
                         "balance's \"intmoney\"",
                         "it is not saved; give the object a unique name");
  unnamedReported_ = true;
  return false;
}

void MoneyStacker::Save() {
  if (Saveable()) SaveSystemManager::SaveField(SaveKey(), SavedMoney());
}

void MoneyStacker::Load() {
  if (!Saveable()) return;
  // A negative stored amount (a damaged save) counts as none: collecting it would take money out.
  const int stored =
      std::max(SaveSystemManager::LoadField(SaveKey(), ClampMoney(money - arrivedUnloaded_)), 0);
  money = AddMoney(stored, arrivedUnloaded_);
  arrivedUnloaded_ = 0;
  loaded_ = true;
}

void MoneyStacker::Arrived(int moneyAmount) {
  arriving_ -= moneyAmount;
  money = AddMoney(money, moneyAmount);
  if (!loaded_) arrivedUnloaded_ += moneyAmount;
  // A player waiting on the mat, anywhere on it, takes the money as it lands.
  if (playerInside_ > 0 && moneyAmount > 0) Collect();
}

void MoneyStacker::TakeAll() {
  money = 0;
  arrivedUnloaded_ = 0;  // gone to the balance with the rest
}

void MoneyStacker::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().GetComponent<Player>()) return;
  ++playerInside_;
  Collect();
}

void MoneyStacker::OnTriggerExit(engine::Collider& other) {
  if (other.gameObject().GetComponent<Player>() && playerInside_ > 0) --playerInside_;
}

// Contacts end without exits when the stack is switched off; a new enter comes when it is back.
void MoneyStacker::OnDisable() { playerInside_ = 0; }

engine::GameObject* MoneyStacker::TakeBill(engine::Vec3 position, engine::Quat rotation) {
  ObjectPooler* pooler = ObjectPooler::Instance();
  engine::GameObject* bill = pooler ? pooler->SpawnFromPool("money", position, rotation) : nullptr;
  // A busy head is cloned as it is, and a bill bursting off a pile carries a body: the copy would
  // fall under gravity instead of following its flight.
  if (bill)
    if (engine::Rigidbody* body = bill->GetComponent<engine::Rigidbody>()) bill->world().Destroy(*body);
  return bill;
}

void MoneyStacker::ReleaseBill(engine::GameObject& bill) {
  engine::Tweens::KillTweensOf(bill.transform());
  bill.SetActive(false);
}

// The bill or a parent (the pool, at a scene's end) is being destroyed. Its body must then be
// left alone: a component destroy queued now would outlive the object it belongs to.
bool MoneyStacker::GoingAway(const engine::GameObject& bill) {
  for (const engine::Transform* t = &bill.transform(); t; t = t->parent())
    if (t->gameObject().isDestroyQueued()) return true;
  return false;
}

void MoneyStacker::ReleaseFrom(std::vector<engine::Ref<engine::GameObject>>& bills, size_t first) {
  for (size_t i = first; i < bills.size(); ++i) {
    engine::GameObject* bill = bills[i].Get();
    if (!bill || GoingAway(*bill)) continue;  // going with the scene anyway
    if (engine::Rigidbody* body = bill->GetComponent<engine::Rigidbody>()) bill->world().Destroy(*body);
    ReleaseBill(*bill);
  }
  bills.clear();
}

void MoneyStacker::FlyIn(engine::GameObject& bill, engine::Vec3 target, float jumpPower, float seconds) {
  engine::Tweens::Jump(bill.transform(), target, jumpPower, 1, seconds);
  // Starts where the flight ends, so it reads the landed bill and ends on the same spot.
  engine::Tweens::Jump(bill.transform(), target, kBounceHeight, 1, kBounceTime)
      .SetEase(engine::Ease::Linear)
      .SetDelay(seconds);
}

void MoneyStacker::FlyToPlayer(engine::GameObject& bill, float delay) {
  engine::Tweens::KillTweensOf(bill.transform());
  Player* player = Player::Instance();
  engine::GameObject* point = player ? player->moneySpawnPoint.Get() : nullptr;
  if (!point || !point->activeInHierarchy()) {
    bill.SetActive(false);
    return;
  }
  engine::Ref<engine::GameObject> flying = &bill;
  engine::Tweens::JumpTowardsTarget(bill.transform(), point->transform(), kCollectArc, kCollectFlight)
      .SetEase(engine::Ease::InQuad)
      .SetDelay(delay)
      .OnComplete([flying] {
        if (engine::GameObject* b = flying.Get()) b->SetActive(false);
      });
  engine::Tweens::Rotate(bill.transform(), {0, 540, 0}, kCollectFlight, engine::RotateMode::FastBeyond360)
      .SetDelay(delay);
}

void MoneyStacker::SpawnBlast(engine::Vec3 centre) {
  if (ParticlesManager* fx = ParticlesManager::Instance())
    fx->SpawnParticle("moneyBlast", {centre.x, 0.3f, centre.z});
}

void MoneyStacker::SpawnCollectEffect() {
  ParticlesManager* fx = ParticlesManager::Instance();
  Player* player = Player::Instance();
  if (!fx || !player || !player->moneySpawnPoint) return;
  fx->SpawnParticle("moneyCollect", player->moneySpawnPoint->transform().position(), player->transform());
}

engine::Vec3 MoneyStacker::MeanXZ(const std::vector<engine::Ref<engine::GameObject>>& bills,
                                  engine::Vec3 fallback) {
  engine::Vec3 sum(0.0f);
  int count = 0;
  for (const auto& bill : bills) {
    if (!bill) continue;
    sum += bill->transform().position();
    ++count;
  }
  if (count == 0) return fallback;
  return {sum.x / count, 0.0f, sum.z / count};
}

}  // namespace game

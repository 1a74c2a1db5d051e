#include "game/salon/cashier.hpp"

#include <algorithm>

#include "engine/core/field_codec.hpp"
#include "engine/core/saturating.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/money/money_stacker.hpp"
#include "game/salon/ai_tile.hpp"

namespace game {

void Cashier::OnStart() {
  if (automateCashing && triggerObj) triggerObj->SetActive(false);
  SetupComplete();
  if (tile && !subscribed_) {
    subscribed_ = true;
    tile->onMemberAdded.Subscribe(*this, [this] { OnTileGained(); });
  }
}

bool Cashier::SetupComplete() {
  const char* effect = "the desk takes no money";
  bool ok = SetupReport::Require(*this, "Cashier", "tile", bool(tile), effect);
  ok = SetupReport::Require(*this, "Cashier", "moneyStacker", bool(moneyStacker), effect) && ok;
  ok = SetupReport::Require(*this, "Cashier", "exitPoint", bool(exitPoint), effect) && ok;
  return ok;
}

void Cashier::StartCashing() {
  playerAtDesk_ = true;
  BeginCashing();
}

void Cashier::StopCashing() {
  playerAtDesk_ = false;
  if (cashingCoroutine) StopRoutine(cashingCoroutine);
}

void Cashier::Enqueue(AiTileTarget& target) {
  if (!tile) {
    SetupComplete();
    return;
  }
  tile->AddToQueue(target);
  if (automateCashing) BeginCashing();
}

void Cashier::TestTile() {
  for (const auto& target : testTargets)
    if (target) Enqueue(*target);
}

void Cashier::OnTileGained() {
  if (automateCashing || playerAtDesk_) BeginCashing();
}

void Cashier::BeginCashing() {
  if (isCashing() || !isActiveAndEnabled()) return;
  if (!SetupComplete()) return;
  cashingCoroutine = StartRoutine(CashingCoroutine());
}

namespace {
// Still the head of that line, and still in the game.
bool Waiting(const engine::Ref<AiTileTarget>& head, const engine::Ref<AiTile>& line) {
  return head && line && line->GetFirst() == head.Get() && head->gameObject().activeInHierarchy();
}
}  // namespace

engine::Routine Cashier::CashingCoroutine() {
  for (;;) {
    AiTile* queue = tile.Get();
    if (!queue || queue->IsEmpty()) {
      cashingCoroutine = {};
      co_return;
    }
    engine::Ref<AiTileTarget> head(queue->GetFirst());
    engine::NavMeshAgent* agent = head ? head->Agent() : nullptr;
    // A head that already came to rest at its spacing has no path left to finish: send it on.
    if (agent) {
      agent->stoppingDistance = 0.0f;
      agent->SetDestination(queue->transform().position());
    }
    engine::Ref<AiTile> line(queue);
    // Named, not a temporary of the co_await: g++ 12 destroys such a temporary twice when the
    // loop goes round again.
    engine::WaitUntil arrived{[head, line] {
      if (!Waiting(head, line)) return true;
      const engine::Vec3 d = head->transform().position() - line->transform().position();
      return glm::length(d) < kPayDistance;
    }};
    co_await arrived;
    // The head left the line while walking up (carried off, gone): nobody pays for it. One
    // switched off since the line's last tick is still listed, and Dequeue would skip it and hand
    // out the next one, wherever it stands.
    if (!Waiting(head, tile)) continue;
    AiTileTarget* taken = tile->Dequeue();
    if (!taken) continue;
    // Paid at another desk already (its line took it in on the way out): it only walks on.
    if (!taken->paid()) {
      Pay(taken->transform());
      taken->MarkPaid();
      customersServed = engine::SaturatingAdd(customersServed, 1);
    }
    if (engine::NavMeshAgent* a = taken->Agent(); a && exitPoint)
      a->SetDestination(exitPoint->transform().position());
  }
}

void Cashier::Pay(engine::Transform& source) {
  if (moneyStacker)
    moneyStacker->ReceiveMoney(source.position() + engine::Vec3(0, 1, 0), stats.meshPerPay,
                               stats.moneyPerPay);
}

}  // namespace game

namespace game {

void Cashier::Save() {
  SaveSystemManager::SaveField(servedKey_.Of(gameObject().name, "Served"), customersServed);
}

void Cashier::Load() {
  // A damaged save's negative count reads as none.
  customersServed =
      std::max(0, SaveSystemManager::LoadField(servedKey_.Of(gameObject().name, "Served"), customersServed));
}

void RegisterCashierTypes() {
  using CS = Cashier::Stats;
  engine::RegisterRecord<CS>("Cashier.Stats")
      .Field("meshPerPay", &CS::meshPerPay)
      .Range(0, CS::kMaxBillsPerPay)
      .Field("moneyPerPay", &CS::moneyPerPay)
      .Min(0);
  // The routine handle is run-time state, never scene data.
  engine::RegisterComponent<Cashier>("Cashier")
      .Field("stats", &Cashier::stats)
      .Field("automateCashing", &Cashier::automateCashing)
      .Field("exitPoint", &Cashier::exitPoint)
      .Field("tile", &Cashier::tile)
      .Field("moneyStacker", &Cashier::moneyStacker)
      .Field("testTargets", &Cashier::testTargets)
      .Field("triggerObj", &Cashier::triggerObj)
      .Field("customersServed", &Cashier::customersServed)
      .Min(0)
      .Op("StartCashing", &Cashier::StartCashing)
      .Op("StopCashing", &Cashier::StopCashing)
      .Op("TestTile", &Cashier::TestTile);
}

}  // namespace game

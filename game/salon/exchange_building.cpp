/*
 * Runs the counter as a coroutine that starts one transfer per pass and leaves its ending to a
 * tween callback, so several transfers can be in the air together. The coroutine adds the amount
 * to inFlight_, the callback reaches Land, and Land moves that amount on to the balance. Money
 * loaded from a save joins the same path through CreditAfterLoad. Stopping the routine starts no
 * more transfers, but those under way still land, since their tweens do not depend on it.
 */
#include "game/salon/exchange_building.hpp"

#include <algorithm>

#include "engine/core/field_codec.hpp"
#include "engine/core/saturating.hpp"
#include "engine/tween/tween.hpp"
#include "game/carry/stacker.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/frame/helpers.hpp"
#include "game/core/pools/object_pooler.hpp"
#include "game/core/pools/particles_manager.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"

namespace game {

const std::string& ExchangeBuilding::SaveKey() const { return saveKey_.Of(gameObject().name, "exchange"); }

void ExchangeBuilding::Save() { SaveSystemManager::SaveField(SaveKey(), inFlight_); }

// A negative amount in the air (a damaged save) counts as none: crediting it would take money out.
void ExchangeBuilding::Load() { loadedInFlight_ = std::max(SaveSystemManager::LoadField(SaveKey(), 0), 0); }

// The balance loads in the save handler's start hook, in no fixed order with this one.
void ExchangeBuilding::OnStart() { StartRoutine(CreditAfterLoad()); }

engine::Routine ExchangeBuilding::CreditAfterLoad() {
  // The frame's wait lets the start hooks finish, so the loading balance cannot overwrite this
  // credit.
  co_await engine::NextFrame{};
  if (loadedInFlight_ == 0) co_return;
  const int amount = loadedInFlight_;
  loadedInFlight_ = 0;
  // Land subtracts what it pays out, so the loaded amount has to enter inFlight_ first: with 30
  // loaded and nothing in the air, it goes from 0 to 30 and back to 0.
  inFlight_ = engine::SaturatingAdd(inFlight_, amount);
  Land(amount);
}

void ExchangeBuilding::StartInteracting(Player& player) {
  if (!SetupReport::Require(*this, "ExchangeBuilding", "receivePoint", bool(receivePoint),
                            "the counter buys nothing"))
    return;
  StopRoutine(exchangeCoroutine);
  exchangeCoroutine = StartRoutine(ExchangeCoroutine(&player, player.stacker));
}

void ExchangeBuilding::StopInteracting() { StopRoutine(exchangeCoroutine); }

void ExchangeBuilding::Land(int amount) {
  // Widening to 64 bits before the minus sign keeps the negation itself from overflowing.
  inFlight_ = engine::SaturatingAdd(inFlight_, -int64_t{amount});
  if (ResourceManager* bank = ResourceManager::Instance()) bank->UpdateMoney(amount);
}

engine::Routine ExchangeBuilding::ExchangeCoroutine(engine::Ref<Player> player,
                                                    engine::Ref<Stacker> stacker) {
  // Tested again after each wait, because the player, the stack or the receive point may be gone
  // by then. An empty stack ends the routine, and items picked up later need a new
  // StartInteracting.
  while (player && stacker && stacker->HasItems() && receivePoint) {
    Pickupable* pickup = stacker->GetLastPickup();
    if (!pickup) break;
    const engine::Vec3 from = receivePoint->transform().position();
    const float time = stats.transferDuration, power = stats.itemJumpPower;
    engine::Tweens::Jump(pickup->transform(), from, power, 1, time);

    // The local copy makes the amount added here and the amount landed equal, even if stats change
    // during the flight. At 5 per transfer, three in the air make 15, and the first landing leaves
    // 10.
    const int amount = stats.moneyPerTransfer;
    inFlight_ = engine::SaturatingAdd(inFlight_, amount);
    engine::Ref<ExchangeBuilding> self(this);
    engine::Ref<engine::GameObject> item(&pickup->gameObject());
    engine::Ref<engine::GameObject> body = buildingObj, point = receivePoint;
    ObjectPooler* pool = ObjectPooler::Instance();
    engine::GameObject* bill = pool ? pool->SpawnFromPool("money", from, engine::Quat(1, 0, 0, 0)) : nullptr;
    // Runs after this pass is over, so it holds Refs and checks each one. The item is switched off
    // even when the counter is gone, and being off is what lets ItemSupply use it again.
    auto land = [self, item, body, point, amount] {
      if (item) item->SetActive(false);
      if (!self) return;
      self->Land(amount);
      if (body) engine::Tweens::PunchScale(body->transform(), engine::Vec3(kPunch), kPunchDuration, 1, 1.0f);
      if (ParticlesManager* fx = ParticlesManager::Instance(); fx && point)
        fx->SpawnParticle("resourceReceive", point->transform().position());
    };
    if (bill) {
      const engine::Vec3 spin = Helpers::RandomVector(kSpin);
      engine::Ref<engine::GameObject> billRef(bill);
      engine::Transform* poolParent = bill->transform().parent();
      // Read before the bill moves under the player, and left null if it had no parent.
      engine::Ref<engine::GameObject> home(poolParent ? &poolParent->gameObject() : nullptr);
      bill->transform().SetParent(&player->transform(), true);
      engine::Tweens::Rotate(bill->transform(), spin, time, engine::RotateMode::Fast);
      const engine::Vec3 to = player->moneySpawnPoint ? player->moneySpawnPoint->transform().position()
                                                      : player->transform().position();
      // The bill's landing pays, and the item's jump has the same duration, so the two end
      // together.
      engine::Tweens::Jump(bill->transform(), to, power, 1, time).OnComplete([billRef, home, land] {
        // Back under the pool, so the next payer does not lay it on a stack that walks with us.
        if (billRef) {
          billRef->transform().SetParent(home ? &home->transform() : nullptr, true);
          billRef->SetActive(false);
        }
        land();
      });
    } else {
      // No pool (a bare scene): the money still arrives when the pickup does.
      engine::Tweens::Float(0.0f, 1.0f, time, [](float) {}).SetLink(*this).OnComplete(land);
    }
    // Waiting last lets the first item leave at once. With an interval of 0.1 and a duration of
    // 0.25, up to three transfers overlap.
    co_await engine::WaitForSeconds{stats.exchangeInterval};
  }
}

void RegisterExchangeBuildingTypes() {
  using ES = ExchangeBuilding::Stats;
  // The minimum of 0 belongs to moneyPerTransfer, as a negative amount would lower the balance.
  engine::RegisterRecord<ES>("ExchangeBuilding.Stats")
      .Field("exchangeInterval", &ES::exchangeInterval)
      .Field("transferDuration", &ES::transferDuration)
      .Field("moneyPerTransfer", &ES::moneyPerTransfer)
      .Min(0)
      .Field("itemJumpPower", &ES::itemJumpPower);
  engine::RegisterComponent<ExchangeBuilding>("ExchangeBuilding")
      .Field("stats", &ExchangeBuilding::stats)
      .Field("receivePoint", &ExchangeBuilding::receivePoint)
      .Field("buildingObj", &ExchangeBuilding::buildingObj)
      .Op("StopInteracting", &ExchangeBuilding::StopInteracting)
      .Op("Save", &ExchangeBuilding::Save)
      .Op("Load", &ExchangeBuilding::Load);
}

}  // namespace game

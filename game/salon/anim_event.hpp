#pragma once
// The worker's side of a service: its clips' events call these. A start event pays the salon
// (bills fly from 1 unit above `source` into `moneyStacker`); the wash, haircut and manicure end
// events release the customer from `ownerSkami`, so no station stays occupied for good.
// A worker missing `moneyStacker` or `ownerSkami` reports it once and skips that step.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "game/salon/cashier.hpp"

namespace game {

class MoneyStacker;
class Skami;

class AnimEvent : public engine::Component {
 public:
  engine::Ref<engine::GameObject> particleObj;
  engine::Ref<engine::GameObject> particleSpawnPoint;
  engine::Ref<Skami> ownerSkami;
  engine::Ref<MoneyStacker> moneyStacker;
  engine::Ref<engine::GameObject> source;
  Cashier::Stats stats;

  void SpawnParticle();
  // The pay-per-service upgrade; a service is never paid below nothing.
  void AddMoneyPerPay(int amount);
  void OnDabanvaStart() { Pay(); }
  void OnDabanvaEnd() { Release(); }
  void OnTmisChringStart() { Pay(); }
  void OnTmisChringEnd() { Release(); }
  void OnManikurStart() { Pay(); }
  void OnManikurEnd() { Release(); }

 private:
  void Pay();
  void Release();
  std::vector<engine::Ref<engine::GameObject>> sparks_;  // clones of particleObj, reused once played out
};

// Registers AnimEvent with the engine; register_salon_types.cpp calls it.
void RegisterAnimEventType();

}  // namespace game

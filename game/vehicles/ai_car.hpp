#pragma once
// A customer car: it boards the members of a queue tile one every `pickupInterval` seconds (the
// first at once). While boarding, the line's leader point is the car's `aiStandPoint`; each taken
// customer walks there at `aiSpeed`, turns to the car, jumps in with the car's animation
// controller and disappears; the car bounces. When the line is empty the leader point goes back
// to the tile itself. Customers board in parallel, each on its own routine.
// A car whose `aiStandPoint` or `receivePoint` is empty reports it once and boards nobody.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"

namespace game {

class AiTile;

class AiCar : public engine::Component {
 public:
  struct Stats {
    float aiSpeed = 0;
    float beforeJumptDuration = 0;
    float jumpDuration = 0;
    float pickupInterval = 0;
  };

  Stats stats;
  engine::Ref<engine::GameObject> receivePoint;
  engine::Ref<engine::GameObject> aiStandPoint;
  std::string animController;
  engine::Ref<AiTile> aiTile;
  // Customers that boarded and left the game since the start.
  int customersBoarded = 0;

  void StartPickingUp(AiTile& tile);
  // The designer-wired form: boards the car's own `aiTile`.
  void TestPickUp();

  static constexpr float kArriveDistance = 0.2f;
  static constexpr float kJumpPower = 0.8f;
  static constexpr float kPunch = 0.2f;
  static constexpr float kPunchDuration = 0.45f;

 private:
  bool SetupComplete();
  engine::Routine GetInCoroutine(engine::Ref<AiTile> tile);
  engine::Routine GetInCar(engine::Ref<engine::GameObject> target);
};

// Registers AiCar and its stats with the engine; register_vehicle_types.cpp calls it.
void RegisterAiCarTypes();

}  // namespace game

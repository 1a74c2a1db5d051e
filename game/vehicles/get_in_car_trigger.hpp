#pragma once
// A get-in zone of the car: standing in it fills the image over `getInTime` seconds, and the
// first frame that finds it full puts the player into the car. Leaving empties it at once.
// A player already standing in the zone when it appears (the car parks with the zone round the
// player it lets out) does not fill it: only walking out and back in does.
#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"
#include "game/vehicles/car.hpp"

namespace engine {
class Image;
}

namespace game {

class GetInCarTrigger : public engine::Component {
 public:
  engine::Ref<engine::Image> fillImage;
  engine::Ref<Car> car;
  Car::Stats carStats;
  engine::RoutineHandle getInCoroutine;

  void OnStart() override;
  void OnEnable() override;
  bool waitingForLeave() const { return waitForLeave_; }
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  engine::Routine GetIn(engine::Ref<Player> player);
  void StopGetIn();
  uint64_t shownAtFrame_ = 0;
  bool waitForLeave_ = false;
};

// Registers GetInCarTrigger with the engine; register_vehicle_types.cpp calls it.
void RegisterGetInCarTriggerType();

}  // namespace game

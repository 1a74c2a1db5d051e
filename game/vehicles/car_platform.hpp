#pragma once
// A parking spot: a driven car that enters it stops being driven, glides onto the parking point
// over `parkingTime` seconds (staying its child afterwards) and lets the player out.
#include "engine/core/game_object.hpp"

namespace game {

class Car;

class CarPlatform : public engine::Component {
 public:
  struct Stats {
    float parkingTime = 0;
  };

  Stats stats;
  engine::Ref<engine::GameObject> parkingPoint;

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void Park(Car& car);
};

// Registers CarPlatform and its stats with the engine; register_vehicle_types.cpp calls it.
void RegisterCarPlatformTypes();

}  // namespace game

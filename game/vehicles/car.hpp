#pragma once
// The drivable car. Getting in hides the player inside the car, switches on the car's camera and
// driving and hides the get-in zones; parking switches driving off, and getting out shows the
// player where the car has carried it, the camera off and the zones back.
//
// Guarantees. Only a driven car can park or let a player out: a car standing on a platform at
// start, or one already parking, ignores the platform, and GetOut without a player in the car
// does nothing. Getting out gives the joystick back the transparency it had before driving.
#include <vector>

#include "engine/core/game_object.hpp"
#include "game/vehicles/car_movement.hpp"

namespace game {

class Player;

class Car : public engine::Component {
 public:
  struct Stats {
    float getInTime = 0;
  };
  enum class State { Parked, Driven, Parking };

  Stats stats;
  CarMovement::Stats movementStats;
  engine::Ref<CarMovement> carMovement;
  engine::Ref<engine::GameObject> cameraObj;
  std::vector<engine::Ref<engine::GameObject>> getInTriggerObjects;
  engine::Ref<Player> playerInCar;

  void GetIn(Player& player);
  void GetOut();
  void DisableMovement();
  State state() const { return state_; }

 private:
  State state_ = State::Parked;
  float joystickAlpha_ = 1.0f;
};

// Registers Car and its stats with the engine; register_vehicle_types.cpp calls it.
void RegisterCarTypes();

}  // namespace game

#include "game/vehicles/register_vehicle_types.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "game/player/player.hpp"
#include "game/salon/ai_tile.hpp"
#include "game/vehicles/ai_car.hpp"
#include "game/vehicles/car.hpp"
#include "game/vehicles/car_movement.hpp"
#include "game/vehicles/car_platform.hpp"
#include "game/vehicles/get_in_car_trigger.hpp"
#include "game/vehicles/vehicle_controller.hpp"

namespace engine {
template <>
struct EnumNames<game::VehicleController::Axel> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"Front", "Rear"};
    return &names;
  }
};
}  // namespace engine

namespace game {

void RegisterVehicleTypes() {
  using namespace engine;
  using V = VehicleController;
  RegisterRecord<V::Wheel>("VehicleController.Wheel")
      .Field("wheelModel", &V::Wheel::wheelModel)
      .Field("wheelCollider", &V::Wheel::wheelCollider)
      .Field("wheelEffectObj", &V::Wheel::wheelEffectObj)
      .Field("smokeParticle", &V::Wheel::smokeParticle)
      .Field("axel", &V::Wheel::axel);
  RegisterComponent<V>("VehicleController")
      .Field("joystick", &V::joystick)
      .Field("maxAcceleration", &V::maxAcceleration)
      .Field("brakeAcceleration", &V::brakeAcceleration)
      .Field("turnSensitivity", &V::turnSensitivity)
      .Field("maxSteerAngle", &V::maxSteerAngle)
      .Field("_centerOfMass", &V::_centerOfMass)
      .Field("wheels", &V::wheels)
      .Field("moveInput", &V::moveInput)
      .Field("steerInput", &V::steerInput)
      .Field("carRb", &V::carRb)
      .Op("MoveInput", &V::MoveInput)
      .Op("SteerInput", &V::SteerInput);

  RegisterRecord<Car::Stats>("Car.Stats").Field("getInTime", &Car::Stats::getInTime);
  using M = CarMovement::Stats;
  RegisterRecord<M>("CarMovement.Stats")
      .Field("moveSpeed", &M::moveSpeed)
      .Field("minMoveSpeed", &M::minMoveSpeed)
      .Field("rotationSpeed", &M::rotationSpeed);
  RegisterRecord<CarPlatform::Stats>("CarPlatform.Stats")
      .Field("parkingTime", &CarPlatform::Stats::parkingTime);
  // The driver is run-time state: playerInCar is not scene data.
  RegisterComponent<Car>("Car")
      .Field("stats", &Car::stats)
      .Field("movementStats", &Car::movementStats)
      .Field("carMovement", &Car::carMovement)
      .Field("cameraObj", &Car::cameraObj)
      .Field("getInTriggerObjects", &Car::getInTriggerObjects)
      .Op("GetOut", &Car::GetOut)
      .Op("DisableMovement", &Car::DisableMovement);
  RegisterComponent<CarMovement>("CarMovement")
      .Field("stats", &CarMovement::stats)
      .Field("anim", &CarMovement::anim)
      .Field("joystick", &CarMovement::joystick)
      .Field("joystickCanvasGroup", &CarMovement::joystickCanvasGroup)
      .Field("characterController", &CarMovement::characterController);
  RegisterComponent<GetInCarTrigger>("GetInCarTrigger")
      .Field("fillImage", &GetInCarTrigger::fillImage)
      .Field("car", &GetInCarTrigger::car)
      .Field("carStats", &GetInCarTrigger::carStats);
  RegisterComponent<CarPlatform>("CarPlatform")
      .Field("stats", &CarPlatform::stats)
      .Field("parkingPoint", &CarPlatform::parkingPoint);

  // The customer car at the yard's stop, which takes paid customers away.
  using AS = AiCar::Stats;
  RegisterRecord<AS>("AiCar.Stats")
      .Field("aiSpeed", &AS::aiSpeed)
      .Field("beforeJumptDuration", &AS::beforeJumptDuration)
      .Field("jumpDuration", &AS::jumpDuration)
      .Field("pickupInterval", &AS::pickupInterval);
  RegisterComponent<AiCar>("AiCar")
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

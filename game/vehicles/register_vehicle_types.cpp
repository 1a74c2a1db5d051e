/*
 * Gathers the registration calls of the separate vehicle types behind one function, so a new
 * vehicle component has to be added to this list as well.
 */
#include "game/vehicles/register_vehicle_types.hpp"

#include "game/vehicles/ai_car.hpp"
#include "game/vehicles/car.hpp"
#include "game/vehicles/car_movement.hpp"
#include "game/vehicles/car_platform.hpp"
#include "game/vehicles/get_in_car_trigger.hpp"
#include "game/vehicles/vehicle_controller.hpp"

namespace game {

void RegisterVehicleTypes() {
  RegisterVehicleControllerTypes();
  RegisterCarTypes();
  RegisterCarMovementTypes();
  RegisterGetInCarTriggerType();
  RegisterCarPlatformTypes();
  RegisterAiCarTypes();
}

}  // namespace game

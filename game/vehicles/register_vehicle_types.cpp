#include "game/vehicles/register_vehicle_types.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/ui/joystick.hpp"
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
}

}  // namespace game

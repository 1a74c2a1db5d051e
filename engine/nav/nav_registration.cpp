/*
 * Describes NavMeshAgent to the component registry, tying each scene field name to a member and
 * avoidance levels to text.
 */
#include "engine/nav/nav_registration.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/physics_registration.hpp"

namespace engine {

template <>
struct EnumNames<NavAvoidance> {
  // The list is static, so the returned pointer stays valid after the call.
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"None", "Low", "Medium", "Good", "High"};
    return &names;
  }
};

void RegisterNavTypes() {
  RegisterPhysicsTypes();
  // The strings are separate from the member names: renaming a member is harmless, renaming a
  // string changes the scene field.
  RegisterComponent<NavMeshAgent>("NavMeshAgent")
      .Field("speed", &NavMeshAgent::speed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("radius", &NavMeshAgent::radius)
      .Field("height", &NavMeshAgent::height)
      .Field("updateRotation", &NavMeshAgent::updateRotation)
      .Field("avoidance", &NavMeshAgent::avoidance);
}

}  // namespace engine

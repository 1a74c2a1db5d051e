#include "engine/script/place_object.hpp"

#include "engine/nav/nav_mesh_agent.hpp"

namespace engine {

void PlaceObject(GameObject& object, Vec3 position) {
  object.transform().SetPosition(position);
  // An enabled agent owns its transform's position and would walk it back from where the crowd
  // has it; a disabled one does nothing here and starts from the transform when enabled again.
  if (NavMeshAgent* agent = object.GetComponent<NavMeshAgent>(); agent && agent->isActiveAndEnabled())
    agent->Warp(position);
}

}  // namespace engine

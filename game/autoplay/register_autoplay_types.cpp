#include "game/autoplay/register_autoplay_types.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "game/autoplay/salon_helper.hpp"

namespace game {

void RegisterAutoplayTypes() {
  using namespace engine;
  RegisterComponent<SalonHelper>("SalonHelper")
      .Field("agent", &SalonHelper::agent)
      .Field("body", &SalonHelper::body)
      .Field("carryPoint", &SalonHelper::carryPoint)
      .Field("home", &SalonHelper::home)
      .Field("levelSpeeds", &SalonHelper::levelSpeeds)
      .Field("reach", &SalonHelper::reach)
      .Field("level", &SalonHelper::level)
      .Op("SetLevel", &SalonHelper::SetLevel);
}

}  // namespace game

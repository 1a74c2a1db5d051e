#include "game/register_game_types.hpp"

#include "engine/anim/animator.hpp"
#include "engine/app/shape.hpp"
#include "engine/camera/camera_registration.hpp"
#include "engine/fx/fx_registration.hpp"
#include "engine/ui/register_ui_types.hpp"
#include "game/core/register_core_types.hpp"

namespace game {

void RegisterGameTypes() {
  engine::RegisterUiTypes();
  engine::RegisterAnimTypes();
  engine::RegisterCameraTypes();
  engine::RegisterFxTypes();
  engine::RegisterShapeTypes();
  RegisterCoreTypes();
}

}  // namespace game

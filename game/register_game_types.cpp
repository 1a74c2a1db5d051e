#include "game/register_game_types.hpp"

#include "engine/anim/animator.hpp"
#include "engine/ui/register_ui_types.hpp"
#include "game/core/register_core_types.hpp"

namespace game {

void RegisterGameTypes() {
  engine::RegisterUiTypes();
  engine::RegisterAnimTypes();
  RegisterCoreTypes();
}

}  // namespace game

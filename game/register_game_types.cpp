/*
 * Gathers the registration of engine and game types into one call, engine groups first and the
 * game's own groups after them. Each group has its own function, so a new component normally
 * belongs in its group's function and only a new group needs a line here.
 */
#include "game/register_game_types.hpp"

#include "engine/anim/animator.hpp"
#include "engine/camera/camera_registration.hpp"
#include "engine/fx/fx_registration.hpp"
#include "engine/nav/nav_registration.hpp"
#include "engine/physics/physics_registration.hpp"
#include "engine/render/shape.hpp"
#include "engine/ui/register_panel_controls.hpp"
#include "engine/ui/register_ui_types.hpp"
#include "game/analytics/register_analytics_types.hpp"
#include "game/autoplay/register_autoplay_types.hpp"
#include "game/build/register_build_types.hpp"
#include "game/carry/register_carry_types.hpp"
#include "game/core/frame/register_core_types.hpp"
#include "game/guidance/register_guidance_types.hpp"
#include "game/money/register_money_types.hpp"
#include "game/player/register_movement_types.hpp"
#include "game/player/register_player_types.hpp"
#include "game/salon/register_salon_types.hpp"
#include "game/vehicles/register_vehicle_types.hpp"

namespace game {

void RegisterGameTypes() {
  engine::RegisterUiTypes();
  engine::RegisterPanelControlTypes();
  engine::RegisterAnimTypes();
  engine::RegisterCameraTypes();
  engine::RegisterFxTypes();
  engine::RegisterShapeTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterNavTypes();
  RegisterCoreTypes();
  RegisterMovementTypes();
  // RegisterPlayerTypes calls RegisterMovementTypes itself, so the movement types are registered
  // twice in this sequence. That works only while those registration functions stay idempotent.
  RegisterPlayerTypes();
  RegisterCarryTypes();
  RegisterMoneyTypes();
  RegisterVehicleTypes();
  RegisterSalonTypes();
  RegisterBuildTypes();
  RegisterGuidanceTypes();
  RegisterAnalyticsTypes();
  RegisterAutoplayTypes();
}

}  // namespace game

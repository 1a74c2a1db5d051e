/*
 * Adds the salon's component types to the engine's global registry in one batch, by calling their
 * separate register functions in turn.
 */
#include "game/salon/register_salon_types.hpp"

#include "engine/core/registry.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/ai_animator.hpp"
#include "game/salon/ai_exit.hpp"
#include "game/salon/ai_tile.hpp"
#include "game/salon/ai_tile_target.hpp"
#include "game/salon/anim_event.hpp"
#include "game/salon/cashier.hpp"
#include "game/salon/customer_flow.hpp"
#include "game/salon/customer_skin.hpp"
#include "game/salon/customer_spawner.hpp"
#include "game/salon/exchange_building.hpp"
#include "game/salon/item_supply.hpp"
#include "game/salon/player_ai_tile.hpp"
#include "game/salon/skami.hpp"
#include "game/salon/swing_door.hpp"
#include "game/salon/trash_bin.hpp"
#include "game/salon/trigger.hpp"
#include "game/salon/welcome_back.hpp"

namespace game {

void RegisterSalonTypes() {
  // One name stands for the whole batch: RegisterSkamiType registers "Skami", so a second call
  // finds it and returns before anything is registered twice. The string must match the name used
  // there, and registering Skami on its own beforehand would make this function skip the other
  // types.
  if (engine::Registry::Global().Find("Skami")) return;
  RegisterCustomerSkinType();
  RegisterAiType();
  RegisterAiAnimatorType();
  RegisterAiTileTargetType();
  RegisterAiTileType();
  RegisterPlayerAiTileType();
  RegisterAiExitType();
  RegisterCustomerFlowTypes();
  RegisterCustomerSpawnerType();
  RegisterItemSupplyType();
  RegisterSwingDoorType();
  RegisterSkamiType();
  RegisterCashierTypes();
  RegisterAnimEventType();
  RegisterTrashBinTypes();
  RegisterExchangeBuildingTypes();
  RegisterTriggerType();
  RegisterWelcomeBackType();
}

}  // namespace game

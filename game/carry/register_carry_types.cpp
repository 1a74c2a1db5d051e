/*
 * Gathers the carry types' registrations into one call; Pickupable's also covers DelayedPickup,
 * which therefore has no line of its own here.
 */
#include "game/carry/register_carry_types.hpp"

#include "game/carry/cooldown.hpp"
#include "game/carry/delayed_stacker.hpp"
#include "game/carry/pickupable.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/carry/stack_sway.hpp"
#include "game/carry/stacker.hpp"

namespace game {

void RegisterCarryTypes() {
  RegisterPickupableTypes();
  RegisterPickupableAiType();
  RegisterStackerType();
  RegisterDelayedStackerType();
  RegisterCooldownType();
  RegisterStackSwayType();
}

}  // namespace game

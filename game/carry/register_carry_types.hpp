#pragma once

namespace game {
// Registers the pickupables, the stackers and the cooldown ring (idempotent).
void RegisterCarryTypes();
}  // namespace game

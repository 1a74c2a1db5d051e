#pragma once

namespace game {
// Registers the wheel-physics vehicle and its wheel record (idempotent).
void RegisterVehicleTypes();
}  // namespace game

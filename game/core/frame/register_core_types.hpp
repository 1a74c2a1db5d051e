#pragma once

namespace game {
// Registers the game frame's components, data assets and records (idempotent).
void RegisterCoreTypes();
}  // namespace game

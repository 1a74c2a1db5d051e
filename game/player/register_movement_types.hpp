#pragma once

namespace game {
// Registers the movement states, their manager and the player animator (idempotent).
void RegisterMovementTypes();
}  // namespace game

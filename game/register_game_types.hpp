#pragma once

namespace game {
// Registers every engine and game type that scenes and assets may name (idempotent).
void RegisterGameTypes();
}  // namespace game

#pragma once

namespace game {
// Registers every component of the player folder: the player, its carrying-animation switch, and
// the movement states with their manager and animator (idempotent).
void RegisterPlayerTypes();
}  // namespace game

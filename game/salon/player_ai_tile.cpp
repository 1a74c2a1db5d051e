/*
 * Passes each collider entering the trigger to the tile's queue, ignoring those whose object has
 * no AiTileTarget.
 */
#include "game/salon/player_ai_tile.hpp"

#include "engine/physics/collider.hpp"
#include "game/salon/ai_tile_fields.hpp"

namespace game {

void PlayerAiTile::OnTriggerEnter(engine::Collider& other) {
  if (AiTileTarget* target = other.gameObject().GetComponent<AiTileTarget>()) AddToQueue(*target);
}

void RegisterPlayerAiTileType() { RegisterTile<PlayerAiTile>("PlayerAiTile"); }

}  // namespace game

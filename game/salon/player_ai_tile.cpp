/*
 * Offers the AiTileTarget of an entering object to AddToQueue, which decides on admission.
 */
#include "game/salon/player_ai_tile.hpp"

#include "engine/physics/collider.hpp"

namespace game {

void PlayerAiTile::OnTriggerEnter(engine::Collider& other) {
  if (AiTileTarget* target = other.gameObject().GetComponent<AiTileTarget>()) AddToQueue(*target);
}

}  // namespace game

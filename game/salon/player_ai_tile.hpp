#pragma once
// A queue tile that takes in every customer whose collider walks into its trigger.
#include "game/salon/ai_tile.hpp"

namespace game {

class PlayerAiTile : public AiTile {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

// Registers PlayerAiTile (the fields of any AiTile): its fields and operations, by the names data uses.
void RegisterPlayerAiTileType();

}  // namespace game

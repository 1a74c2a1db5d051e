#pragma once
// A queue tile that takes in every customer whose collider walks into its trigger.
#include "game/salon/ai_tile.hpp"

namespace game {

class PlayerAiTile : public AiTile {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

// Registers PlayerAiTile (the fields of any AiTile) with the engine; register_salon_types.cpp calls it.
void RegisterPlayerAiTileType();

}  // namespace game

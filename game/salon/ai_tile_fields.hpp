#pragma once
// The fields every line of customers reads from data, for AiTile and the lines built on it.
#include "engine/core/field_codec.hpp"
#include "game/salon/ai_tile.hpp"

namespace game {

template <class T>
engine::TypeBuilder<T> RegisterTile(const char* name) {
  auto b = engine::RegisterComponent<T>(name);
  b.Field("tileTargets", &AiTile::tileTargets)
      .Field("spacing", &AiTile::spacing)
      .Field("punchSize", &AiTile::punchSize)
      .Field("follow", &AiTile::follow)
      .Field("useFixedSpeed", &AiTile::useFixedSpeed)
      .Field("fixedAiSpeed", &AiTile::fixedAiSpeed);
  return b;
}

}  // namespace game

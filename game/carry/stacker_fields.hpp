#pragma once
// The fields every stack on the player reads from data, for each kind of stack to register with
// its own.
#include <functional>

#include "engine/core/field_codec.hpp"
#include "engine/core/saturating.hpp"
#include "game/carry/pickupable_fields.hpp"
#include "game/carry/stacker.hpp"

namespace game {

template <class T>
engine::TypeBuilder<T> RegisterStacker(const char* name) {
  auto b = engine::RegisterComponent<T>(name);
  b.Field("overrideStats", &Stacker::overrideStats)
      .Field("stats", &Stacker::stats)
      .Field("pickups", &Stacker::pickups)
      .Field("takesOnlyType", &Stacker::takesOnlyType)
      .Field("takenType", &Stacker::takenType)
      .Op("FixPositions", &Stacker::FixPositions)
      // For designer-wired effects (upgrades): the stack grows by the given number of layers.
      .Op("AddMaxHeight", std::function<void(T&, const engine::OpArg&)>([](T& s, const engine::OpArg& arg) {
            s.stats.maxHeight =
                engine::SaturatingAdd(s.stats.maxHeight, engine::TypeBuilder<T>::template ArgAs<int>(arg), 0,
                                      StackerStats::kMaxHeightLimit);
          }));
  return b;
}

}  // namespace game

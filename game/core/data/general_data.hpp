#pragma once
#include "engine/core/asset.hpp"
#include "game/core/data/stats_records.hpp"

namespace game {

// The shared tunable records, under the names the data files give them.
struct SharedRecords {
  ResourceManagerStats resources;
  PlayerMovementsStats playerMovements;
  ConstructionStats construction;
  StackerStats stacker;
  PickupableStats pickupable;
};

// The shared default tunables ("Scriptable Objects/GeneralData").
class GeneralData : public engine::Asset, public SharedRecords {};

// The same records under the same names; no code loads it.
class StaticData : public engine::Asset, public SharedRecords {};

}  // namespace game

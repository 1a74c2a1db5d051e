#pragma once
// The tunable-stats convention: a component keeps its record in `stats`; unless `overrideStats`
// is set, it replaces the whole record by a copy of the matching GeneralData record. The copy is
// by value, so later changes on either side never reach the other.
#include "game/core/data/data_manager.hpp"

namespace game {

template <class Stats>
void ApplySharedStats(bool overrideStats, Stats& stats, Stats SharedRecords::*shared) {
  if (overrideStats) return;
  if (GeneralData* data = DataManager::GetGeneralData()) stats = data->*shared;
}

}  // namespace game

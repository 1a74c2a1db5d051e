/*
 * Hands registration of the analytics component over to that component's own function.
 */
#include "game/analytics/register_analytics_types.hpp"

#include "game/analytics/tovin_events_manager.hpp"

namespace game {

void RegisterAnalyticsTypes() { RegisterTovinEventsManagerType(); }

}  // namespace game

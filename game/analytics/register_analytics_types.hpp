#pragma once

namespace game {

void RegisterAnalyticsTypes();

}  // namespace game

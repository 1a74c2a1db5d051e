#pragma once

namespace game {

// The guide, the tutorial and the quests.
void RegisterGuidanceTypes();

}  // namespace game

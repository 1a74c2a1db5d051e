#pragma once

namespace game {

// Construction sites, the build animation and house parts, upgrades and their panel.
void RegisterBuildTypes();

}  // namespace game

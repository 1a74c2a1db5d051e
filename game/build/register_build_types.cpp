/*
 * Gathers the registrations of the build types behind one call that runs eight Register functions
 * in turn; a new build type needs its own call added here before data can name it.
 */
#include "game/build/register_build_types.hpp"

#include "game/build/construction.hpp"
#include "game/build/constructor.hpp"
#include "game/build/house_part.hpp"
#include "game/build/upgrade.hpp"
#include "game/build/upgrade_building.hpp"
#include "game/build/upgrade_button.hpp"
#include "game/build/upgrade_indicator_manager.hpp"
#include "game/build/upgrade_panel.hpp"

namespace game {

void RegisterBuildTypes() {
  RegisterConstructionType();
  RegisterConstructorTypes();
  RegisterHousePartTypes();
  RegisterUpgradeTypes();
  RegisterUpgradeBuildingType();
  RegisterUpgradePanelType();
  RegisterUpgradeButtonType();
  RegisterUpgradeIndicatorTypes();
}

}  // namespace game

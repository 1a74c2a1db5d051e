/*
 * Gathers every registration of the game's core types behind one call, so start-up code needs no
 * knowledge of the separate registration functions. Data types and settings go first, then the
 * components, and last the managed-data marks.
 */
#include "game/core/register_core_types.hpp"

#include "game/core/core_registration.hpp"
#include "game/core/manageable_data_attribute.hpp"

namespace game {

void RegisterCoreTypes() {
  RegisterDataTypes();
  RegisterSettingsType();
  RegisterObjectPoolerTypes();
  RegisterParticlesManagerTypes();
  RegisterGameManagerType();
  RegisterSplashScreenType();
  RegisterLoadingScreenType();
  RegisterSaveLoadHandlerType();
  RegisterDebuggerType();
  RegisterCustomNumberType();
  RegisterCameraLookerType();
  RegisterVantageControllerType();
  RegisterUiManagerType();
  RegisterMoneyPopUpType();
  RegisterMaxResourcePopUpType();
  RegisterSfxManagerType();
  RegisterWalkVfxType();
  // The marks go by type name as text, so a type renamed at its registration must be renamed here
  // too.
  for (const char* managed :
       {"GeneralData", "ObjectPoolerData", "ParticleManagerData", "Settings", "StaticData"})
    ManageableDataAttribute::Mark(managed);
}

}  // namespace game

/*
 * Makes the game frame's types known by calling the registration function of each type or family,
 * then marks five data types as manageable. A function declared in the shared registration header
 * takes effect only once it is also called here.
 */
#include "game/core/frame/register_core_types.hpp"

#include "game/core/data/manageable_data_attribute.hpp"
#include "game/core/frame/core_registration.hpp"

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
  RegisterSoundSettingsType();
  RegisterTypingSoundType();
  // These are plain strings, so the compiler will not notice when a type's name changes and its
  // entry here does not.
  for (const char* managed :
       {"GeneralData", "ObjectPoolerData", "ParticleManagerData", "Settings", "StaticData"})
    ManageableDataAttribute::Mark(managed);
}

}  // namespace game

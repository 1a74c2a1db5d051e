#pragma once
// One registration per type or family of the game frame, each in its own type's .cpp, so a
// class and the names data knows it by change together. RegisterCoreTypes calls every one.
namespace game {
void RegisterDataTypes();              // data_manager.cpp
void RegisterSettingsType();           // settings.cpp
void RegisterObjectPoolerTypes();      // object_pooler.cpp
void RegisterParticlesManagerTypes();  // particles_manager.cpp
void RegisterGameManagerType();        // game_manager.cpp
void RegisterSplashScreenType();       // splash_screen.cpp
void RegisterLoadingScreenType();      // loading_screen.cpp
void RegisterSaveLoadHandlerType();    // save_load_handler.cpp
void RegisterDebuggerType();           // debugger.cpp
void RegisterCustomNumberType();       // custom_number.cpp
void RegisterCameraLookerType();       // camera_looker.cpp
void RegisterVantageControllerType();  // vantage_controller.cpp
void RegisterUiManagerType();          // ui_manager.cpp
void RegisterMoneyPopUpType();         // money_pop_up.cpp
void RegisterMaxResourcePopUpType();   // max_resource_pop_up.cpp
void RegisterSfxManagerType();         // sfx_manager.cpp
void RegisterWalkVfxType();            // walk_vfx.cpp
}  // namespace game

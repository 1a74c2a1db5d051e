#pragma once
// One registration per type or family of the game frame, each in its own type's .cpp, so a
// class and the names data knows it by change together. RegisterCoreTypes calls every one.
namespace game {
void RegisterDataTypes();              // data/data_manager.cpp
void RegisterSettingsType();           // data/settings.cpp
void RegisterObjectPoolerTypes();      // pools/object_pooler.cpp
void RegisterParticlesManagerTypes();  // pools/particles_manager.cpp
void RegisterGameManagerType();        // frame/game_manager.cpp
void RegisterSplashScreenType();       // frame/splash_screen.cpp
void RegisterLoadingScreenType();      // frame/loading_screen.cpp
void RegisterSaveLoadHandlerType();    // save/save_load_handler.cpp
void RegisterDebuggerType();           // debug/debugger.cpp
void RegisterCustomNumberType();       // numbers/custom_number.cpp
void RegisterCameraLookerType();       // camera/camera_looker.cpp
void RegisterVantageControllerType();  // camera/vantage_controller.cpp
void RegisterUiManagerType();          // ui/ui_manager.cpp
void RegisterMoneyPopUpType();         // ui/money_pop_up.cpp
void RegisterMaxResourcePopUpType();   // ui/max_resource_pop_up.cpp
void RegisterSfxManagerType();         // fx/sfx_manager.cpp
void RegisterWalkVfxType();            // fx/walk_vfx.cpp
void RegisterSoundSettingsType();      // fx/sound_settings.cpp
void RegisterTypingSoundType();        // fx/typing_sound.cpp
}  // namespace game

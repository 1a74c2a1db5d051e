/*
 * Hands its scene index to the loading screen at start. The loading screen must have registered
 * itself in its own OnCreate by then; with no live instance, nothing is loaded.
 */
#include "game/core/frame/splash_screen.hpp"

#include "engine/core/field_codec.hpp"
#include "game/core/frame/core_registration.hpp"
#include "game/core/frame/loading_screen.hpp"

namespace game {

void SplashScreen::OnStart() {
  if (LoadingScreen* loading = LoadingScreen::Instance()) loading->LoadScene(sceneIndex);
}

void RegisterSplashScreenType() {
  engine::RegisterComponent<SplashScreen>("SplashScreen").Field("sceneIndex", &SplashScreen::sceneIndex);
}

}  // namespace game

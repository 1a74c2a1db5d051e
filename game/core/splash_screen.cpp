/*
 * Asks the loading screen for sceneIndex at start; without an instance nothing loads.
 */
#include "game/core/splash_screen.hpp"

#include "game/core/loading_screen.hpp"

namespace game {

void SplashScreen::OnStart() {
  if (LoadingScreen* loading = LoadingScreen::Instance()) loading->LoadScene(sceneIndex);
}

}  // namespace game

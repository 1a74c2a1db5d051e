/*
 * Loads a scene by index in the background and feeds the progress to a bar once per frame.
 * LoadScene only starts the routine, which requests the load, shows the view and then polls the
 * operation until it is done.
 */
#include "game/core/frame/loading_screen.hpp"

#include <algorithm>

#include "engine/core/field_codec.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/image.hpp"
#include "game/core/frame/core_registration.hpp"

namespace game {

// A progress of 0.45 fills half the bar; from 0.9 upwards the clamp holds it at full.
float LoadingScreen::BarFill(float progress) { return std::clamp(progress / 0.9f, 0.0f, 1.0f); }

void LoadingScreen::LoadScene(int sceneId) { StartRoutine(LoadingRoutine(sceneId)); }

engine::Routine LoadingScreen::LoadingRoutine(int sceneId) {
  // The routine shares ownership of the operation, so it stays valid across the frames spent
  // waiting.
  std::shared_ptr<engine::SceneLoadOperation> op =
      world().Service<engine::SceneManager>().LoadSceneAsync(sceneId);
  // View and bar are both optional: with either handle empty the load still goes ahead, just
  // without that part of the display.
  if (engine::GameObject* view = loadingScreenObj.Get()) view->SetActive(true);
  for (;;) {
    if (op->isDone) co_return;
    if (engine::Image* bar = loadingBar.Get()) bar->SetFillAmount(BarFill(op->progress));
    co_await engine::NextFrame{};
  }
}

void RegisterLoadingScreenType() {
  engine::RegisterComponent<LoadingScreen>("LoadingScreen")
      .Field("loadingScreenObj", &LoadingScreen::loadingScreenObj)
      .Field("loadingBar", &LoadingScreen::loadingBar)
      .Op("LoadScene", &LoadingScreen::LoadScene);
}

}  // namespace game

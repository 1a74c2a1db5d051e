#pragma once
#include <memory>

#include "engine/core/game_object.hpp"
#include "game/core/frame/static_singleton.hpp"

namespace engine {
class Image;
struct SceneLoadOperation;
}  // namespace engine

namespace game {

// Loads a scene by build index while a bar shows the progress.
class LoadingScreen : public Singleton<LoadingScreen> {
 public:
  engine::Ref<engine::GameObject> loadingScreenObj;
  engine::Ref<engine::Image> loadingBar;

  void LoadScene(int sceneId);
  // The bar's fill for a load progress: the load reports 0.9 when only activation is left.
  static float BarFill(float progress);

 private:
  engine::Routine LoadingRoutine(int sceneId);
};

}  // namespace game

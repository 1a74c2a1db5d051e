#pragma once
#include "engine/core/component.hpp"

namespace game {

// Starts loading the game scene behind the loading bar.
class SplashScreen : public engine::Component {
 public:
  int sceneIndex = 1;
  void OnStart() override;
};

}  // namespace game

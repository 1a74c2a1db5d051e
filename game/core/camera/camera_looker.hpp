#pragma once
// Billboard: every frame the object turns its +Z towards the main camera (world up kept up).
#include "engine/core/component.hpp"

namespace game {

class CameraLooker : public engine::Component {
 public:
  void OnUpdate() override;
};

}  // namespace game

#pragma once
// Post-processing settings the renderer applies to the whole picture. Only a vignette so far: the
// screen's edges darken towards `color`. The active volume is the one enabled last
// (CameraSystem::ActiveVolume); game code tweens its fields directly.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Volume : public Component {
 public:
  struct Vignette {
    float intensity = 0.0f;   // 0..1; 0 draws nothing
    float smoothness = 0.2f;  // 0..1; larger is a softer, wider falloff
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
  };
  Vignette vignette;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine

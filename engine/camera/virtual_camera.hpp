#pragma once
// A shot the main camera can take: where to stand, where to look and how wide. The camera system
// makes the active virtual camera of highest priority the live one and moves the main camera to
// its pose (engine/camera/camera_system.hpp).
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {

struct CameraPose {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 60.0f;
};

class VirtualCamera : public Component {
 public:
  int priority = 10;
  Ref<GameObject> follow;   // stand at its position + followOffset; none: at our own transform
  Ref<GameObject> lookAt;   // face its position; none: our own transform's rotation
  Vec3 followOffset{0.0f};  // world axes
  float fieldOfView = 60.0f;

  // The pose this shot asks for right now. Looking straight up or down keeps the picture's top
  // towards our own transform's up (or forward), so the view never degenerates.
  CameraPose pose() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine

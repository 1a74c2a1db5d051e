/*
 * Each update asks for the main camera again and turns the object towards its position; while
 * there is none, the object is left as it is.
 */
#include "game/core/camera/camera_looker.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/core/transform.hpp"
#include "game/core/frame/core_registration.hpp"
#include "game/core/frame/helpers.hpp"

namespace game {

void CameraLooker::OnUpdate() {
  engine::Camera* cam = Helpers::mainCamera();
  if (!cam) return;
  transform().LookAt(cam->transform().position(), engine::Up());
}

void RegisterCameraLookerType() { engine::RegisterComponent<CameraLooker>("CameraLooker"); }

}  // namespace game

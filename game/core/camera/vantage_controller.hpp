#pragma once
// Shows a place for a while through a dedicated virtual camera: activating the camera's object
// makes the camera system cut or blend to it, deactivating it gives the view back.
//
// Each ShowPlace call is independent: an earlier call's delay may end while a later one is still
// running and deactivate the camera early (no record of calls in progress is kept). A duration
// under one millisecond completes inside the call.
#include "engine/camera/virtual_camera.hpp"
#include "engine/routine/routine.hpp"
#include "game/core/frame/static_singleton.hpp"

namespace game {

class VantageController : public Singleton<VantageController> {
 public:
  engine::Ref<engine::VirtualCamera> virtualCamera;

  // Returns once the camera is on `target`; the hide waits duration x 1000 ms (truncated).
  void ShowPlace(engine::Transform& target, float duration);
  // Gives the view back now (a player who tapped the shot away); the pending hides find the
  // camera hidden already.
  void EndShow();

 private:
  engine::Async ShowPlaceAsync(engine::Ref<engine::GameObject> target, int milliseconds);
};

}  // namespace game

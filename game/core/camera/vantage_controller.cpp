#include "game/core/camera/vantage_controller.hpp"

#include "engine/core/field_codec.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/frame/core_registration.hpp"

namespace game {

void VantageController::ShowPlace(engine::Transform& target, float duration) {
  // Seconds to whole milliseconds, truncated; a negative duration hides at once.
  const int ms = static_cast<int>(duration * 1000.0f);
  ShowPlaceAsync(&target.gameObject(), ms);
}

void VantageController::EndShow() {
  if (engine::VirtualCamera* cam = virtualCamera.Get()) cam->gameObject().SetActive(false);
}

engine::Async VantageController::ShowPlaceAsync(engine::Ref<engine::GameObject> target, int milliseconds) {
  co_await engine::HostedBy{*this};
  engine::VirtualCamera* cam = virtualCamera.Get();
  if (!SetupReport::Require(*this, "VantageController", "virtualCamera", cam != nullptr, "no place is shown"))
    co_return;
  cam->gameObject().SetActive(true);
  cam->follow = target;
  cam->lookAt = target;
  co_await engine::Delay{milliseconds};
  // Another call may have re-targeted the camera meanwhile; this one still hides it.
  if (engine::VirtualCamera* still = virtualCamera.Get()) still->gameObject().SetActive(false);
}

void RegisterVantageControllerType() {
  engine::RegisterComponent<VantageController>("VantageController")
      .Field("virtualCamera", &VantageController::virtualCamera);
}

}  // namespace game

#include "game/vehicles/get_in_car_trigger.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/image.hpp"
#include "game/player/player.hpp"

namespace game {

void GetInCarTrigger::OnStart() {
  if (Car* c = car.Get()) carStats = c->stats;
}

void GetInCarTrigger::OnEnable() {
  shownAtFrame_ = world().time.frameCount;
  waitForLeave_ = false;
}

void GetInCarTrigger::OnTriggerEnter(engine::Collider& other) {
  Player* player = other.gameObject().GetComponent<Player>();
  if (!player) return;
  // Contacts are found in the physics step of the frame after the zone appears: an enter then
  // is a player who was standing here already (the one the car just let out), not one who
  // walked in.
  if (world().time.frameCount <= shownAtFrame_ + 1) {
    waitForLeave_ = true;
    return;
  }
  if (waitForLeave_) return;
  StopRoutine(getInCoroutine);  // two colliders of one player fill once
  getInCoroutine = StartRoutine(GetIn(player));
}

void GetInCarTrigger::OnTriggerExit(engine::Collider& other) {
  if (!other.gameObject().GetComponent<Player>()) return;
  waitForLeave_ = false;
  StopGetIn();
}

// With getInTime 2 and frames of 0.02 s a step is 0.01, so filling takes about 100 frames. Without
// an image the loop is skipped and the player gets in at once.
engine::Routine GetInCarTrigger::GetIn(engine::Ref<Player> player) {
  engine::Image* img = fillImage.Get();
  while (img && img->fillAmount() < 1.0f) {
    // No time to wait (0 or less) fills at once.
    const float step = carStats.getInTime > 0.0f ? world().time.deltaTime / carStats.getInTime : 1.0f;
    img->SetFillAmount(img->fillAmount() + step);
    co_await engine::NextFrame{};
    // The image can be gone after the wait, so the pointer is fetched anew.
    img = fillImage.Get();
  }
  if (img) img->SetFillAmount(0.0f);
  Car* c = car.Get();
  if (c && player) c->GetIn(*player);
}

void GetInCarTrigger::StopGetIn() {
  StopRoutine(getInCoroutine);
  if (engine::Image* img = fillImage.Get()) img->SetFillAmount(0.0f);
}

void RegisterGetInCarTriggerType() {
  engine::RegisterComponent<GetInCarTrigger>("GetInCarTrigger")
      .Field("fillImage", &GetInCarTrigger::fillImage)
      .Field("car", &GetInCarTrigger::car)
      .Field("carStats", &GetInCarTrigger::carStats);
}

}  // namespace game

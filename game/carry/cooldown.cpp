#include "game/carry/cooldown.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/core/frame/helpers.hpp"
#include "game/core/ui/ui_manager.hpp"

namespace game {

void Cooldown::OnStart() {
  // Rings live with the other screen markers; a clone is started before this runs, so for one
  // frame it may still sit where it was cloned.
  if (UiManager* ui = UiManager::Instance())
    if (ui->objectsParent) transform().SetParent(&ui->objectsParent->transform(), true);
  transform().SetRotation(engine::Quat(1, 0, 0, 0));
}

void Cooldown::StartCooldown(engine::Transform& targetTransform, std::function<void()> onCompleteAction) {
  gameObject().SetActive(true);
  if (IsRoutineRunning(fadeCoroutine)) StopRoutine(fadeCoroutine);
  fadeCoroutine = StartRoutine(FadeRoutine(false));
  SetFillAmount(0.0f);
  // A ring serves one item: a fill left running for an item that vanished would otherwise keep
  // filling the same image and call back for it. Stopping from inside its own completion is safe.
  if (IsRoutineRunning(cooldownCoroutine)) StopRoutine(cooldownCoroutine);
  cooldownCoroutine = StartRoutine(FillRoutine(&targetTransform.gameObject(), std::move(onCompleteAction)));
}

void Cooldown::Stop() {
  StopRoutine(cooldownCoroutine);
  SetFillAmount(0.0f);
  Hide();
}

engine::Routine Cooldown::FillRoutine(engine::Ref<engine::GameObject> target,
                                      std::function<void()> onCompleteAction) {
  const float fillSpeed = 1.0f / coolDown;
  for (;;) {
    if (FillAmount() >= 1.0f) {
      SetFillAmount(0.0f);
      Hide();
      // May start this ring again (single mode); this routine ends right after.
      onCompleteAction();
      co_return;
    }
    SetFillAmount(FillAmount() + fillSpeed * world().time.deltaTime);
    if (target) {
      const engine::Vec2 screen = Helpers::WorldToScreenPosition(target->transform().position());
      transform().SetPosition(engine::Vec3(screen, 0.0f));
    }
    co_await engine::NextFrame{};
  }
}

engine::Routine Cooldown::FadeRoutine(bool hide) {
  if (!canvasGroup) co_return;
  const float step = kFadeSpeed;
  if (!hide) {
    canvasGroup->SetAlpha(0.0f);
    while (canvasGroup && canvasGroup->alpha < 1.0f) {
      canvasGroup->SetAlpha(std::min(1.0f, canvasGroup->alpha + step * world().time.deltaTime));
      co_await engine::NextFrame{};
    }
    co_return;
  }
  canvasGroup->SetAlpha(1.0f);
  while (canvasGroup && canvasGroup->alpha > 0.0f) {
    canvasGroup->SetAlpha(std::max(0.0f, canvasGroup->alpha - step * world().time.deltaTime));
    co_await engine::NextFrame{};
  }
  // Deactivating the host ends this routine; nothing runs after it.
  gameObject().SetActive(false);
}

void Cooldown::Hide() {
  if (!gameObject().activeInHierarchy()) return;
  if (IsRoutineRunning(fadeCoroutine)) StopRoutine(fadeCoroutine);
  fadeCoroutine = StartRoutine(FadeRoutine(true));
}

float Cooldown::FillAmount() const { return filler ? filler->fillAmount() : 0.0f; }

void Cooldown::SetFillAmount(float value) {
  if (filler) filler->SetFillAmount(value);
}

void RegisterCooldownType() {
  engine::RegisterComponent<Cooldown>("Cooldown")
      .Field("coolDown", &Cooldown::coolDown)
      .Field("filler", &Cooldown::filler)
      .Field("rectTransform", &Cooldown::rectTransform)
      .Field("canvasGroup", &Cooldown::canvasGroup)
      .Op("Stop", &Cooldown::Stop);
}

}  // namespace game

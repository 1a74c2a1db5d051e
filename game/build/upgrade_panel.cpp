#include "game/build/upgrade_panel.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "game/build/upgrade.hpp"
#include "game/build/upgrade_building.hpp"
#include "game/build/upgrade_button.hpp"

namespace game {

void UpgradePanel::Open() {
  SetLocked(false);
  engine::GameObject* canvas = panelCanvas.Get();
  if (canvas && !canvas->activeSelf()) {
    canvas->SetActive(true);  // the animator starts in its entry state
    return;
  }
  if (engine::Animator* a = anim.Get()) a->SetTrigger("Open");
  if (closeCoroutine) {
    StopRoutine(closeCoroutine);
    closeCoroutine = {};
    closing = false;
  }
}

void UpgradePanel::Close() {
  if (closing) return;
  closing = true;
  SetLocked(true);
  if (engine::Animator* a = anim.Get()) a->SetTrigger("Close");
  closeCoroutine = StartRoutine(CloseRoutine());
}

engine::Routine UpgradePanel::CloseRoutine() {
  co_await engine::WaitForSeconds{kCloseDelay};
  closing = false;
  closeCoroutine = {};
  // Last: the canvas may be this panel's own object, and switching it off ends this routine.
  if (engine::GameObject* canvas = panelCanvas.Get()) canvas->SetActive(false);
}

void UpgradePanel::SetLocked(bool locked) {
  if (engine::GameObject* canvas = panelCanvas.Get()) {
    engine::CanvasGroup* group = canvas->GetComponent<engine::CanvasGroup>();
    if (!group && locked) group = &canvas->AddComponent<engine::CanvasGroup>();
    if (group) {
      group->interactable = !locked;
      group->blocksRaycasts = !locked;
    }
  }
  // The buttons themselves too, for clicks that do not come through the pointer (scripts).
  for (auto& b : buttons)
    if (UpgradeButton* ub = b.Get())
      if (engine::Button* button = ub->button.Get()) button->interactable = !locked;
}

void UpgradePanel::AddButton(UpgradeBuilding& owner, size_t index) {
  if (index >= owner.upgrades.size()) return;
  const Upgrade& upgrade = owner.upgrades[index];
  engine::GameObject* pf = templates_.Get(transform(), buttonPF);
  if (!pf) return;  // the template's own load error has been reported
  engine::Transform* parent = buttonsListParent ? &buttonsListParent->transform() : &transform();
  engine::GameObject& clone = world().Instantiate(*pf, parent);
  // Named after its upgrade, so scripts and the inspector can tell the buttons apart.
  clone.name = upgrade.upgradeName.empty() ? clone.name : upgrade.upgradeName;
  clone.SetActive(true);
  UpgradeButton* b = clone.GetComponent<UpgradeButton>();
  if (!b) return;
  buttons.emplace_back(b);
  b->Setup(owner, index);
}

void UpgradePanel::RefreshButtons() {
  for (auto& b : buttons)
    if (UpgradeButton* button = b.Get()) button->UpdateUI();
}

void RegisterUpgradePanelType() {
  engine::RegisterComponent<UpgradePanel>("UpgradePanel")
      .Field("buttonsListParent", &UpgradePanel::buttonsListParent)
      .Field("buttonPF", &UpgradePanel::buttonPF)
      .Field("anim", &UpgradePanel::anim)
      .Field("panelCanvas", &UpgradePanel::panelCanvas)
      .Field("closing", &UpgradePanel::closing)
      .Op("Open", &UpgradePanel::Open)
      .Op("Close", &UpgradePanel::Close);
}

}  // namespace game

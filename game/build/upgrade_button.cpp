/*
 * Ties one button to one upgrade of a building and redraws it from that upgrade's current state.
 * Setup must come first: it stores the owner and index through which every later step finds the
 * upgrade. After that, two things lead to UpdateUI: a change of the money balance, and a press
 * that really bought a level. The button keeps no copy of level or price, so a redraw can't show a
 * stale one.
 */
#include "game/build/upgrade_button.hpp"

#include "engine/camera/camera.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/build/upgrade.hpp"
#include "game/build/upgrade_building.hpp"
#include "game/build/upgrade_indicator_manager.hpp"
#include "game/core/frame/helpers.hpp"
#include "game/core/pools/particles_manager.hpp"
#include "game/money/resource_manager.hpp"

namespace game {

Upgrade* UpgradeButton::upgrade() const {
  UpgradeBuilding* owner = owner_.Get();
  if (!owner || index_ >= owner->upgrades.size()) return nullptr;
  // This points into the building's vector, so it holds only until that list is replaced; fetch it
  // again rather than keeping it.
  return &owner->upgrades[index_];
}

void UpgradeButton::Setup(UpgradeBuilding& owner, size_t index) {
  // Owner and index are set before the lookup below, which reads both.
  owner_ = &owner;
  index_ = index;
  Upgrade* found = upgrade();
  if (!found) return;
  Upgrade& up = *found;
  if (engine::Button* b = button.Get()) b->onClick.AddListener([this] { OnButtonCliecked(); });
  if (engine::Image* icon = iconImg.Get()) icon->sprite = up.icon;
  if (engine::Text* name = upgradeName.Get()) name->SetText(up.upgradeName);
  if (engine::Text* line = descriptionTxt.Get()) line->SetText(up.description);
  // The price's own colour is taken before the first UpdateUI can grey it; taken afterwards, grey
  // could become the colour of an affordable price.
  if (engine::Text* price = priceText.Get()) priceColor_ = price->color;
  if (UpgradeIndicatorManager* m = indicatorManager.Get()) m->InitializeIndicators(up.levelCount());
  // The greyed price follows the balance while the panel is up.
  if (!listening_) {
    ResourceManager::onMoneyChanged.Subscribe(*this, [this](int) { UpdateUI(); });
    listening_ = true;
  }
  UpdateUI();
  initialScale = transform().localScale();
}

void UpgradeButton::UpdateUI() {
  Upgrade* up = upgrade();
  if (!up) return;
  // Marks are filled before the maxed check returns, so the last level bought gets its mark too.
  if (UpgradeIndicatorManager* m = indicatorManager.Get()) m->UpdateIndicators(up->levelIndex);
  if (up->isMaxed || up->levelIndex >= up->levelCount()) {
    MarkMaxed();
    return;
  }
  if (engine::Text* price = priceText.Get()) {
    price->SetText(std::to_string(up->NextPrice()));
    // A balance equal to the price is enough: at price 50, a balance of 50 shows the normal colour
    // and 49 shows grey.
    price->color = up->CanAfford() ? priceColor_ : kUnaffordablePrice;
  }
}

// Disabling the button is not the only guard: OnUpgrade refuses a maxed upgrade by the same test,
// so a call that arrives through the registered operation buys nothing either.
void UpgradeButton::MarkMaxed() {
  if (engine::Text* level = levelTxt.Get()) level->SetText("Maxed");
  if (engine::Text* price = priceText.Get()) price->SetText("");
  if (engine::GameObject* icon = moneyIcon.Get()) icon->SetActive(false);
  if (engine::Button* b = button.Get()) b->SetEnabled(false);
}

void UpgradeButton::OnButtonCliecked() {
  Upgrade* up = upgrade();
  // A refused purchase ends here, with no redraw, particle or punch.
  if (!up || !up->OnUpgrade()) return;
  UpdateUI();
  if (ParticlesManager* fx = ParticlesManager::Instance())
    if (engine::GameObject* p = fx->SpawnParticle("upgrade", transform().position()))
      if (engine::Camera* cam = Helpers::mainCamera())
        p->transform().SetRotation(cam->transform().rotation());
  // Back to the set-up scale first, so quick presses never add up a drift.
  transform().SetLocalScale(initialScale);
  // The earlier punch ends before the next begins, so two tweens never drive the scale at once.
  engine::Tweens::Kill(scaleTween);
  scaleTween = engine::Tweens::PunchScale(transform(), engine::Vec3(0.3f), 0.25f, 1, 1.0f);
}

void RegisterUpgradeButtonType() {
  engine::RegisterComponent<UpgradeButton>("UpgradeButton")
      .Field("button", &UpgradeButton::button)
      .Field("iconImg", &UpgradeButton::iconImg)
      .Field("upgradeName", &UpgradeButton::upgradeName)
      .Field("descriptionTxt", &UpgradeButton::descriptionTxt)
      .Field("levelTxt", &UpgradeButton::levelTxt)
      .Field("priceText", &UpgradeButton::priceText)
      .Field("moneyIcon", &UpgradeButton::moneyIcon)
      .Field("indicatorManager", &UpgradeButton::indicatorManager)
      .Field("initialScale", &UpgradeButton::initialScale)
      .Op("OnButtonCliecked", &UpgradeButton::OnButtonCliecked)
      .Op("UpdateUI", &UpgradeButton::UpdateUI);
}

}  // namespace game

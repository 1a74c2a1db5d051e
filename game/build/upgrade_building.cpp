#include "game/build/upgrade_building.hpp"

#include "engine/camera/camera.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/joystick.hpp"
#include "game/build/upgrade_panel.hpp"
#include "game/core/frame/helpers.hpp"
#include "game/core/ui/ui_manager.hpp"
#include "game/player/player.hpp"
#include "game/player/player_movement_manager.hpp"
#include "game/player/player_movements.hpp"

namespace engine {
template <>
struct EnumNames<game::UpgradeBuilding::PanelType> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"Vertical", "Horizontal"};
    return &names;
  }
};
}  // namespace engine

namespace game {

// Before anything reads a price or loads a level: a loaded level is read within the table.
void UpgradeBuilding::OnCreate() {
  for (Upgrade& u : upgrades) u.ApplyPriceCurve();
}

void UpgradeBuilding::OnStart() {
  if (engine::Canvas* c = canvas.Get()) {
    c->worldCamera = Helpers::mainCamera();
    c->planeDistance = kPlaneDistance;
  }
  UpgradePanel* shown =
      panelType == PanelType::Horizontal ? upgradePanelHorizontal.Get() : upgradePanelVertical.Get();
  UpgradePanel* hidden =
      panelType == PanelType::Horizontal ? upgradePanelVertical.Get() : upgradePanelHorizontal.Get();
  if (hidden && hidden != shown) hidden->gameObject().SetActive(false);
  if (shown) shown->gameObject().SetActive(true);
  upgradePanel = shown;
  if (shown)
    for (size_t i = 0; i < upgrades.size(); ++i) shown->AddButton(*this, i);
}

void UpgradeBuilding::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().GetComponent<Player>()) Open();
}

void UpgradeBuilding::Open() {
  // One office at a time: walking on into another (with the keys, which press no joystick) would
  // leave two cameras and two panels up, and each would hand movement back on its own close.
  std::vector<UpgradeBuilding*>& offices = offices_;
  offices.clear();
  world().FindAll(offices, /*includeInactive=*/true);
  for (UpgradeBuilding* other : offices)
    if (other != this && other->isOpen()) other->Close();
  if (engine::VirtualCamera* cam = virtualCamera.Get()) cam->gameObject().SetActive(true);
  if (UpgradePanel* p = upgradePanel.Get()) p->Open();
  PlayerMovementManager* movement = PlayerMovementManager::Instance();
  if (movement) movement->SwitchMovementState(nullptr);
  movementDisabled = true;
  open_ = true;
  keysLetGo_ = false;
  stickPushed_ = !StickAtRest();
  if (Player* player = Player::Instance()) {
    if (engine::GameObject* stand = playerStand.Get()) {
      engine::Tweens::Kill(playerTweenRot);
      engine::Tweens::Kill(playerTweenPos);
      playerTweenRot =
          engine::Tweens::Rotate(player->transform(), stand->transform().eulerAngles(), kStandTime);
      playerTweenPos = engine::Tweens::Move(player->transform(), stand->transform().position(), kStandTime);
    }
  }
  // Once: a second subscription would close the building on every later press and take the
  // joystick away each time.
  if (!subscribed_) {
    closeSubscription_ = engine::Joystick::OnClick.Subscribe(*this, [this] { Close(); });
    subscribed_ = true;
  }
}

void UpgradeBuilding::Close() {
  if (!open_) return;
  open_ = false;
  if (engine::VirtualCamera* cam = virtualCamera.Get()) cam->gameObject().SetActive(false);
  if (UpgradePanel* p = upgradePanel.Get()) p->Close();
  // Walking already (movement came back, the press that closes is a drag on the joystick):
  // switching again would release the joystick under the finger and stop the walk away.
  if (PlayerMovementManager* movement = PlayerMovementManager::Instance())
    if (movement->currentMovementState.Get() != movement->playerMovement.Get())
      movement->SwitchMovementState(movement->playerMovement.Get());
  movementDisabled = false;
  engine::Tweens::Kill(playerTweenRot);
  engine::Tweens::Kill(playerTweenPos);
  if (subscribed_) {
    engine::Joystick::OnClick.Unsubscribe(closeSubscription_);
    subscribed_ = false;
  }
}

void UpgradeBuilding::OnUpdate() {
  if (!movementDisabled) {
    CloseOnKeys();
    return;
  }
  // Movement comes back when whatever walked the player in lets go: the finger lifts, or (with
  // the keys or a gamepad, which hold no pointer) the stick comes to rest. Waiting for a pointer
  // release alone froze a desktop player for good.
  const engine::Input& input = world().Service<engine::Input>();
  const bool atRest = StickAtRest();
  if (!atRest) stickPushed_ = true;
  const bool keysLetGo = stickPushed_ && atRest && !input.pointerHeld();
  if (!input.pointerReleased() && !keysLetGo) return;
  if (PlayerMovementManager* movement = PlayerMovementManager::Instance())
    movement->SwitchMovementState(movement->playerMovement.Get());
  movementDisabled = false;
  keysLetGo_ = StickAtRest();
}

void UpgradeBuilding::OnTriggerExit(engine::Collider& other) {
  // Walked off the mat by any means (the stick, the keys, the guide leading): the office closes.
  if (open_ && !movementDisabled && other.gameObject().GetComponent<Player>()) Close();
}

bool UpgradeBuilding::StickAtRest() {
  const UiManager* ui = UiManager::Instance();
  const engine::Joystick* stick = ui ? ui->joystick.Get() : nullptr;
  return !stick || glm::length(stick->Direction()) <= 0.0f;
}

// The keys and the gamepad walk the joystick without pressing it, so they never raise its click:
// a desktop player would walk off with this building's camera and panel still up. Walking with
// them counts as the press, once they have been let go after movement came back.
void UpgradeBuilding::CloseOnKeys() {
  if (!open_) return;
  const UiManager* ui = UiManager::Instance();
  const engine::Joystick* stick = ui ? ui->joystick.Get() : nullptr;
  if (!stick || stick->dragging()) return;  // a finger on it pressed it, and that closes
  if (StickAtRest())
    keysLetGo_ = true;
  else if (keysLetGo_)
    Close();
}

void UpgradeBuilding::Save() {
  for (Upgrade& u : upgrades) u.Save();
}

void UpgradeBuilding::Load() {
  for (Upgrade& u : upgrades) u.Load();
  StartRoutine(ApplyLoadedLevels());
}

// A frame after the load, as money stacks do: every component the effects reach has started
// by then, and has copied its shared stats, which would otherwise overwrite the effect.
engine::Routine UpgradeBuilding::ApplyLoadedLevels() {
  co_await engine::NextFrame{};
  for (Upgrade& u : upgrades) u.ApplyLoadedLevels();
  if (UpgradePanel* p = upgradePanel.Get()) p->RefreshButtons();
}

void RegisterUpgradeBuildingType() {
  engine::RegisterComponent<UpgradeBuilding>("UpgradeBuilding")
      .Field("panelType", &UpgradeBuilding::panelType)
      .Field("upgrades", &UpgradeBuilding::upgrades)
      .Field("virtualCamera", &UpgradeBuilding::virtualCamera)
      .Field("upgradePanelVertical", &UpgradeBuilding::upgradePanelVertical)
      .Field("upgradePanelHorizontal", &UpgradeBuilding::upgradePanelHorizontal)
      .Field("canvas", &UpgradeBuilding::canvas)
      .Field("playerStand", &UpgradeBuilding::playerStand)
      .Field("movementDisabled", &UpgradeBuilding::movementDisabled)
      .Op("Open", &UpgradeBuilding::Open)
      .Op("Close", &UpgradeBuilding::Close)
      .Op("Save", &UpgradeBuilding::Save)
      .Op("Load", &UpgradeBuilding::Load);
}

}  // namespace game

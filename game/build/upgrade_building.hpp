#pragma once
// A station where the player buys upgrade levels. Walking in puts the player on the stand, shows
// the building's camera and panel and stops movement; whatever walked the player in gives
// movement back when it lets go (the finger lifts, or the keys or gamepad stick come to rest),
// and the next press on the joystick, push of the keys or stick, or step off the mat closes
// everything.
//
// Guarantees. An open building is subscribed once to the joystick's press, however often it is
// opened; closing unsubscribes and gives joystick movement back; a closed building ignores Close.
// Opening one building closes any other that is still open. Walking with the keys or a gamepad
// once movement is back closes it as a press on the joystick does, and so does the player
// leaving the building's trigger once movement is back. The player is never held still longer
// than the hand that walked it in stays on the controls (opened with nothing held, by a jump onto
// the mat, it waits for a push and let-go of the stick or keys, or a lifted pointer).
// Levels restored by a load show on the buttons and have their effects run once, a frame after
// the load, in list order.
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/tween/tween_handle.hpp"
#include "game/build/upgrade.hpp"
#include "game/core/save/saveable.hpp"

namespace engine {
class Canvas;
class VirtualCamera;
}  // namespace engine

namespace game {

class UpgradePanel;

class UpgradeBuilding : public engine::Component, public ISaveable {
 public:
  enum class PanelType { Vertical = 0, Horizontal = 1 };

  PanelType panelType = PanelType::Vertical;
  std::vector<Upgrade> upgrades;
  engine::Ref<engine::VirtualCamera> virtualCamera;
  engine::Ref<UpgradePanel> upgradePanelVertical;
  engine::Ref<UpgradePanel> upgradePanelHorizontal;
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::GameObject> playerStand;
  engine::Ref<UpgradePanel> upgradePanel;
  engine::TweenHandle playerTweenRot;
  engine::TweenHandle playerTweenPos;
  bool movementDisabled = false;

  static constexpr float kPlaneDistance = 3.0f;
  static constexpr float kStandTime = 0.35f;

  void Open();
  void Close();
  bool isOpen() const { return open_; }

  void Save() override;
  void Load() override;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  engine::Routine ApplyLoadedLevels();
  void CloseOnKeys();
  static bool StickAtRest();
  bool open_ = false;
  bool keysLetGo_ = false;
  bool stickPushed_ = false;  // the keys or stick were pushed since opening
  bool subscribed_ = false;
  std::vector<UpgradeBuilding*> offices_;  // scratch of Open, kept between visits
  engine::SubscriptionId closeSubscription_ = 0;
};

// Registers UpgradeBuilding with the engine; register_build_types.cpp calls it.
void RegisterUpgradeBuildingType();

}  // namespace game

#pragma once
// The menu of an upgrade building: one button per upgrade, made once, under a layout parent.
// It opens and closes through the animator triggers "Open" and "Close"; its visible part is
// switched off 3 s after a close, unless it is opened again in between. While it closes it sells
// nothing: its building is already closed and the player walking again, so its buttons take no
// press and a press where they stand goes through to the joystick beneath.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"
#include "game/core/pools/prefab_templates.hpp"

namespace engine {
class Animator;
}

namespace game {

class Upgrade;
class UpgradeButton;
class UpgradeBuilding;

class UpgradePanel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> buttonsListParent;
  std::string buttonPF;  // prefab name
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::GameObject> panelCanvas;
  engine::RoutineHandle closeCoroutine;
  bool closing = false;
  std::vector<engine::Ref<UpgradeButton>> buttons;

  static constexpr double kCloseDelay = 3.0;

  void Open();
  void Close();
  // `owner` holds the upgrade (the building).
  void AddButton(UpgradeBuilding& owner, size_t index);
  void RefreshButtons();

 private:
  engine::Routine CloseRoutine();
  void SetLocked(bool locked);
  PrefabTemplates templates_;
};

// Registers UpgradePanel with the engine; register_build_types.cpp calls it.
void RegisterUpgradePanelType();

}  // namespace game

/*
 * Builds, in code, the scene that upgrade tests run against. The constructor gives the wrapped
 * money rig's player a walking component and a joystick, then AddOffice creates the panel and the
 * building, links them and switches them on. The rig keeps plain pointers to the newest pieces, so
 * tests read the outcome through its fields after stepping the world held in rig. A later
 * AddOffice call overwrites the office pointers, so a test with two offices copies the first set
 * beforehand. The free helpers make the upgrades to pass in, and Received records what their
 * events hand out.
 */
#pragma once
// An upgrade office beside the money rig's player and bank: the player walks with a joystick
// (movement manager, joystick state), the building has a trigger, a stand, a virtual camera and
// one panel built from the UpgradeButton prefab, under a camera canvas.
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/camera/camera.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/build/upgrade.hpp"
#include "game/build/upgrade_building.hpp"
#include "game/build/upgrade_button.hpp"
#include "game/build/upgrade_panel.hpp"
#include "game/player/player_movement_manager.hpp"
#include "game/player/player_movements.hpp"
#include "tests/game/money/money_rig.hpp"

namespace build_test {

// The stand lies 3 units along z from the office, while the trigger reaches 1 unit each way, so a
// player moved onto the stand has its position outside the trigger.
inline constexpr engine::Vec3 kOfficePosition{10.0f, 0.0f, 0.0f};
inline constexpr engine::Vec3 kStandPosition{10.0f, 0.0f, 3.0f};

// Fields other than the name and the table keep their defaults, so a new upgrade starts at level
// index 0 with nothing bought.
inline game::Upgrade MakeUpgrade(const std::string& name, std::vector<game::Upgrade::PriceValue> table) {
  game::Upgrade u;
  u.upgradeName = name;
  u.priceValues = std::move(table);
  return u;
}

// Upgrades hold their events' listeners and move only: a list of them is built, not copied.
template <class... U>
std::vector<game::Upgrade> List(U... upgrades) {
  // The fold pushes from left to right, so list order is argument order and upgrades[0] is the
  // first one named. An initializer list would have to copy its elements. A named upgrade must be
  // passed with std::move.
  std::vector<game::Upgrade> v;
  (v.push_back(std::move(upgrades)), ...);
  return v;
}

// Each row is a price and then the value its purchase hands out: 10 buys 1, 20 buys 2 and 40 buys
// 4, so the whole table costs 70.
inline std::vector<game::Upgrade::PriceValue> ThreeLevels() { return {{10, 1}, {20, 2}, {40, 4}}; }

class UpgradeRig {
 public:
  explicit UpgradeRig(engine::KeyValueStore* store = nullptr, int balance = 1000) : rig(store, balance) {
    engine::World& w = rig.world();
    rig.AddSalonCamera();

    engine::GameObject& stick = w.CreateObject("Joystick", &rig.uiManager->transform());
    stick.AddComponent<engine::UiRect>().Stretch();
    joystick = &stick.AddComponent<engine::Joystick>();
    rig.uiManager->joystick = joystick;

    engine::GameObject& p = rig.player->gameObject();
    walking = &p.AddComponent<game::PlayerMovements>();
    walking->overrideStats = true;
    walking->characterController = rig.playerBody;
    manager = &p.AddComponent<game::PlayerMovementManager>();
    manager->playerMovement = walking;
  }

  // The building with `upgrades`, switched on once everything is wired.
  game::UpgradeBuilding& AddOffice(std::vector<game::Upgrade> upgrades, const std::string& name = "Office") {
    // Both roots stay inactive while they are filled in, so the components wake with their links
    // already set. Activating either one earlier would let them start on null pointers.
    engine::World& w = rig.world();
    engine::GameObject& canvasObject = w.CreateObject(name + "Canvas");
    canvasObject.SetActive(false);  // the animator loads its controller when it is created
    canvas = &canvasObject.AddComponent<engine::Canvas>();
    canvas->renderMode = engine::Canvas::RenderMode::CameraCanvas;
    engine::GameObject& panelObject = w.CreateObject("Panel", &canvasObject.transform());
    panelObject.AddComponent<engine::UiRect>().Stretch();
    animator = &panelObject.AddComponent<engine::Animator>();
    animator->controller = "upgrade_panel";
    panel = &panelObject.AddComponent<game::UpgradePanel>();
    panelCanvas = &w.CreateObject("Shown", &panelObject.transform());
    panelCanvas->AddComponent<engine::UiRect>().Stretch();
    // The child that is shown and hidden starts off, while the panel component sits on its parent,
    // which stays active when the child is hidden.
    panelCanvas->SetActive(false);
    engine::GameObject& list = w.CreateObject("List", &panelCanvas->transform());
    list.AddComponent<engine::UiRect>().Stretch();
    panel->buttonsListParent = &list;
    panel->buttonPF = "UpgradeButton";
    panel->anim = animator;
    panel->panelCanvas = panelCanvas;

    engine::GameObject& office = w.CreateObject(name);
    office.SetActive(false);
    office.transform().SetPosition(kOfficePosition);
    auto& trigger = office.AddComponent<engine::BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {2.0f, 2.0f, 2.0f};
    // Raising the centre by 1 rests the box on the ground: around the office it spans x 9 to 11, y
    // 0 to 2 and z -1 to 1.
    trigger.center = {0.0f, 1.0f, 0.0f};
    building = &office.AddComponent<game::UpgradeBuilding>();
    building->upgrades = std::move(upgrades);
    engine::GameObject& vcam = w.CreateObject("OfficeCam", &office.transform());
    virtualCamera = &vcam.AddComponent<engine::VirtualCamera>();
    // The camera has its own flag turned off, so activating the office below does not bring it up
    // as well.
    vcam.SetActive(false);
    // The stand is not a child of the office, so a test that moves the office has to move the
    // stand too.
    stand = &w.CreateObject("Stand");
    stand->transform().SetPosition(kStandPosition);
    stand->transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
    building->virtualCamera = virtualCamera;
    building->upgradePanelVertical = panel;
    building->canvas = canvas;
    building->playerStand = stand;
    // The canvas goes first, so the panel is already active when the building wakes.
    canvasObject.SetActive(true);
    office.SetActive(true);
    return *building;
  }

  // Gives null for an index past the end, which includes a panel that has not built its buttons
  // yet, so tests assert on the result before using it.
  game::UpgradeButton* Button(size_t i) {
    if (i >= panel->buttons.size()) return nullptr;
    return panel->buttons[i].Get();
  }

  money_test::MoneyRig rig;
  engine::Joystick* joystick = nullptr;
  game::PlayerMovements* walking = nullptr;
  game::PlayerMovementManager* manager = nullptr;
  // This pointer and those below stay null until AddOffice runs. They own nothing and are good
  // while rig's world lives.
  engine::Canvas* canvas = nullptr;
  engine::Animator* animator = nullptr;
  game::UpgradePanel* panel = nullptr;
  engine::GameObject* panelCanvas = nullptr;
  game::UpgradeBuilding* building = nullptr;
  engine::VirtualCamera* virtualCamera = nullptr;
  engine::GameObject* stand = nullptr;
};

// The values an upgrade's event was invoked with.
struct Received {
  std::vector<int> values;
  // The listener captures this, so a Received must stay at its address for as long as the upgrade
  // can still fire.
  void Listen(game::Upgrade& u) {
    u.upgradeAction.AddListener([this](int v) { values.push_back(v); });
  }
};

}  // namespace build_test

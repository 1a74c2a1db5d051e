#pragma once
// The testers' panel: a corner button (or F1) toggles a window with a game-speed dial, buttons to
// reset the speed, clear the saved data, end the tutorial and reload the scene, and one button per
// designer test action found in the scene (Test, TestTile, TestPickUp, TestSpawn, ClearData).
// Above them it lists, in red, every setup problem the game has reported (SetupReport) about
// what is in the scene: a station left without a reference it needs, a value it cannot work
// with. New ones join the list as they are reported, each once.
//
// The panel can be switched off three ways, each of which wins over the others being on: the
// build (SALON_DEBUG_PANEL=OFF), the run (`--no-debug-panel`, which sets allowedThisRun) and the
// data (Settings.enableDebugger). Switched off, its controls are hidden at creation and nothing
// opens it. A player never sees the corner button: it shows only in a testers' run (`--debug`,
// which sets buttonShownThisRun) or with Settings.showDebugButton; F1 opens the panel either way.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/panel_controls.hpp"

namespace engine {
struct SceneLoadOperation;
}

namespace game {

class Debugger : public engine::Component {
 public:
  engine::Ref<engine::PanelButton> button;
  engine::Ref<engine::ModalWindow> window;
  engine::Ref<engine::RadialSlider> timeScaler;  // percent: 100 is normal speed
  engine::Ref<engine::PanelButton> resetTimescaleBtn;
  engine::Ref<engine::PanelButton> clearDataBtn;
  engine::Ref<engine::PanelButton> clearTutorialBtn;
  engine::Ref<engine::PanelButton> resetSceneBtn;
  // Opens another scene of the build list (the salon links to the wheel-physics test drive and
  // back); without a button or with an index outside the list, nothing.
  engine::Ref<engine::PanelButton> loadSceneBtn;
  int loadSceneIndex = -1;
  engine::Ref<engine::GameObject> testActionsParent;  // where the test-action buttons go; none: the window
  engine::Ref<engine::GameObject> setupErrorsParent;  // where the setup problems are listed; none: the window

  // A run that asks for no panel (the command line) clears it before the scene loads.
  static inline bool allowedThisRun = true;
  // A testers' run (the command line) shows the corner button.
  static inline bool buttonShownThisRun = false;
  static bool CompiledIn();
  // Whether this panel may open at all: build, run and Settings together.
  static bool Allowed();
  // Whether the corner button shows: the panel allowed, and the run or Settings asks for it.
  static bool ButtonShown();

  // One designer test action: an operation of a component in the scene, or of the Settings asset.
  struct TestAction {
    std::string label;                         // "Salon/MoneyStack: Test"
    engine::Ref<engine::Component> component;  // none for the Settings asset's action
    std::string operation;
    bool onSettings = false;
  };
  std::vector<TestAction> testActions;
  // The setup problems listed so far, in the order they were reported.
  std::vector<std::string> setupErrors;
  static inline const engine::Vec4 kSetupErrorColor{1.0f, 0.3f, 0.25f, 1.0f};
  static inline const std::vector<std::string> kTestOperations{"Test", "TestTile", "TestPickUp", "TestSpawn",
                                                               "ClearData"};

  void OnButtonClick();
  // Runs a listed test action; false when it is gone (its object destroyed since).
  bool RunTestAction(size_t index);

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void CollectTestActions();
  void ListNewSetupErrors();
  void ReloadScene();
  void LoadOtherScene();
  bool allowed_ = false;
  size_t setupReportsSeen_ = 0;  // how far into SetupReport::Messages the list has read
  std::shared_ptr<engine::SceneLoadOperation> reload_;  // the reload asked for, until it lands
};

}  // namespace game

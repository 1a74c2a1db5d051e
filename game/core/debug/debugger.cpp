/*
 * Runs the testers' panel: it wires the controls, toggles the window, and lists test actions and
 * setup errors. OnCreate decides whether the panel is permitted and stores the answer in allowed_,
 * which the later hooks test first. OnStart then gathers the scene's test operations and makes
 * their buttons, and OnUpdate adds new setup errors and watches the F1 key. Each action button
 * holds an index into testActions, so the order of that list must not change while the buttons
 * exist.
 */
#include "game/core/debug/debugger.hpp"
#include "engine/core/log.hpp"

#include <algorithm>

#include "engine/core/field_codec.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/panel_controls.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/frame/core_registration.hpp"
#include "game/core/save/save_system_manager.hpp"

#ifndef SALON_DEBUG_PANEL
// A build may define this as 0. The code still compiles, but Allowed then answers false and
// OnCreate puts the panel away.
#define SALON_DEBUG_PANEL 1
#endif

namespace game {

bool Debugger::CompiledIn() { return SALON_DEBUG_PANEL != 0; }

// The build, the current run and the settings asset must all agree; having no settings asset
// counts as consent.
bool Debugger::Allowed() {
  if (!CompiledIn() || !allowedThisRun) return false;
  Settings* s = DataManager::GetSettings();
  return !s || s->enableDebugger;
}

bool Debugger::ButtonShown() {
  if (!Allowed()) return false;
  Settings* s = DataManager::GetSettings();
  return buttonShownThisRun || (s && s->showDebugButton);
}

void Debugger::OnCreate() {
  // Later hooks test this stored answer, so changing enableDebugger afterwards does not affect a
  // panel already created.
  allowed_ = Allowed();
  // Only the corner button is hidden. The wiring below still happens, and F1 still opens the
  // window.
  if (allowed_ && !ButtonShown())
    if (engine::PanelButton* b = button.Get()) b->gameObject().SetActive(false);
  // The early return leaves every control without a listener.
  if (!allowed_) {
    if (engine::PanelButton* b = button.Get()) b->gameObject().SetActive(false);
    if (engine::ModalWindow* w = window.Get()) {
      w->Close();
      w->gameObject().SetActive(false);
    }
    return;
  }
  // Listeners hold checked handles: the controls may outlive this component in a scene edit.
  engine::Ref<Debugger> self = this;
  if (engine::PanelButton* b = button.Get())
    b->onClick.AddListener([self] {
      if (Debugger* d = self.Get()) d->OnButtonClick();
    });
  // The dial reads in percent: 50 gives a time scale of 0.5, and -20 gives 0.
  if (engine::RadialSlider* s = timeScaler.Get())
    s->onValueChanged.AddListener([self](float v) {
      // A dial laid out below 0 pauses: negative time would run tweens and waits backwards.
      if (Debugger* d = self.Get()) d->world().time.timeScale = std::max(0.0f, v / 100.0f);
    });
  if (engine::PanelButton* b = resetTimescaleBtn.Get())
    b->onClick.AddListener([self] {
      Debugger* d = self.Get();
      if (!d) return;
      if (engine::RadialSlider* s = d->timeScaler.Get()) {
        s->currentValue = 100;
        s->displayedValue = 100;
      }
      // Set outside the test for a dial, so the button works without one. The 100 put on the dial
      // matches this 1 by the listener's division.
      d->world().time.timeScale = 1;
      if (engine::RadialSlider* s = d->timeScaler.Get()) s->UpdateUI();
    });
  if (engine::PanelButton* b = clearDataBtn.Get())
    b->onClick.AddListener([] { SaveSystemManager::ClearAllData(); });
  if (engine::PanelButton* b = clearTutorialBtn.Get())
    b->onClick.AddListener([self] {
      Debugger* d = self.Get();
      if (!d) return;
      // The tutorial lives above this module; it is reached through its registered operation.
      std::vector<engine::Component*> all;
      d->world().FindAll(all);
      // The controller is matched by its exact registered name, and one already queued for
      // destruction is passed over.
      for (engine::Component* c : all) {
        const engine::TypeInfo* info = engine::Registry::TypeOf(*c);
        if (info && info->name == "TutorialController" && !c->gameObject().isDestroyQueued())
          engine::Registry::Invoke(*c, "CompleteAll", {});
      }
    });
  if (engine::PanelButton* b = resetSceneBtn.Get())
    b->onClick.AddListener([self] {
      if (Debugger* d = self.Get()) d->ReloadScene();
    });
  if (engine::PanelButton* b = loadSceneBtn.Get())
    b->onClick.AddListener([self] {
      if (Debugger* d = self.Get()) d->LoadOtherScene();
    });
}

void Debugger::OnStart() {
  if (!allowed_) return;
  CollectTestActions();
  ListNewSetupErrors();
}

void Debugger::OnUpdate() {
  if (!allowed_) return;
  // Polled every frame because reports can arrive after the start; when nothing is new, the call
  // ends after comparing two counts.
  ListNewSetupErrors();
  if (world().Service<engine::Input>().KeyDown("F1")) OnButtonClick();
}

void Debugger::OnButtonClick() {
  // Tested here as well because this method is also registered as an operation, which can be
  // invoked by name without the button.
  if (!allowed_) return;
  engine::ModalWindow* w = window.Get();
  if (!w) return;
  if (w->isOpen())
    w->Close();
  else
    w->Open();
}

void Debugger::ReloadScene() {
  // The swap happens at the end of the frame, never under the click that asked for it (the
  // panel itself goes with the old scene). A second press before the swap would load the scene
  // once more a frame after the first, throwing the fresh scene away (and reporting its first
  // moments twice).
  if (reload_ && !reload_->isDone) return;
  const int index = world().sceneBuildIndex;
  if (index < 0) {
    engine::LogError("Debugger: the scene '{}' is not in the build list and cannot be reloaded",
                     world().sceneName);
    return;
  }
  // The kept handle is what lets the test at the top recognise a load still in progress.
  reload_ = world().Service<engine::SceneManager>().LoadSceneAsync(index);
}

void Debugger::LoadOtherScene() {
  engine::SceneManager& scenes = world().Service<engine::SceneManager>();
  // With three scenes in the build list, indexes 0 to 2 pass; -1 and 3 only log an error.
  if (loadSceneIndex < 0 || loadSceneIndex >= static_cast<int>(scenes.buildList().size())) {
    engine::LogError("Debugger: scene index {} is not in the build list", loadSceneIndex);
    return;
  }
  scenes.LoadSceneAsync(loadSceneIndex);
}

// Takes a snapshot: components created after this call get no entry. One component yields an entry
// for each name in kTestOperations that its type has registered.
void Debugger::CollectTestActions() {
  testActions.clear();
  std::vector<engine::Component*> all;
  world().FindAll(all);
  for (engine::Component* c : all) {
    const engine::TypeInfo* info = engine::Registry::TypeOf(*c);
    if (!info) continue;
    for (const std::string& op : kTestOperations)
      if (info->FindOperation(op)) {
        std::string path = c->gameObject().name;
        // Climbs to the root, putting each parent's name in front: Cup under Table under Room
        // becomes "Room/Table/Cup", and the operation's name follows after a colon.
        for (engine::Transform* t = c->transform().parent(); t; t = t->parent())
          path = t->gameObject().name + "/" + path;
        testActions.push_back({path + ": " + op, c, op});
      }
  }
  // The Settings asset carries one too (ClearData); it is not in the scene, so it is added by hand.
  if (DataManager::GetSettings()) testActions.push_back({"Settings: ClearData", nullptr, "ClearData", true});
  engine::GameObject* parent = testActionsParent.Get();
  if (!parent && window.Get()) parent = &window.Get()->gameObject();
  // Without a parent the actions stay listed and RunTestAction can still run them by index; only
  // the buttons are left out.
  if (!parent) return;
  engine::Ref<Debugger> self = this;
  for (size_t i = 0; i < testActions.size(); ++i) {
    engine::GameObject& o = world().CreateObject("TestAction" + std::to_string(i), &parent->transform());
    auto& b = o.AddComponent<engine::PanelButton>();
    b.label = testActions[i].label;
    // Captures the index rather than a pointer to the entry, which would dangle if the vector
    // reallocated. RunTestAction checks the index again.
    b.onClick.AddListener([self, i] {
      if (Debugger* d = self.Get()) d->RunTestAction(i);
    });
  }
}

void Debugger::ListNewSetupErrors() {
  const std::vector<std::string>& reported = SetupReport::Messages();
  // A Clear (a test, a new game) starts the report over.
  if (setupReportsSeen_ > reported.size()) setupReportsSeen_ = 0;
  if (setupReportsSeen_ == reported.size()) return;
  engine::GameObject* parent = setupErrorsParent.Get();
  if (!parent && window.Get()) parent = &window.Get()->gameObject();
  // The counter also advances past skipped messages, so each report is looked at once. Messages
  // and Subjects are read with the same index and must stay in step.
  for (; setupReportsSeen_ < reported.size(); ++setupReportsSeen_) {
    const std::string& message = reported[setupReportsSeen_];
    // What an earlier scene reported is gone with it; a reloaded scene reports its own problems
    // again, under new objects.
    if (!engine::ObjectTable::Resolve(SetupReport::Subjects()[setupReportsSeen_])) continue;
    // The same text is listed once, even when several objects report it.
    if (std::find(setupErrors.begin(), setupErrors.end(), message) != setupErrors.end()) continue;
    setupErrors.push_back(message);
    if (!parent) continue;
    // The message has just been added, so size - 1 is its own index: the first line is named
    // SetupError0.
    engine::GameObject& o =
        world().CreateObject("SetupError" + std::to_string(setupErrors.size() - 1), &parent->transform());
    auto& line = o.AddComponent<engine::PanelText>();
    line.text = message;
    line.color = kSetupErrorColor;
  }
}

// False means nothing was run: the index is out of range, the component is gone or there are no
// settings. Otherwise a component's action returns what Invoke reports.
bool Debugger::RunTestAction(size_t index) {
  if (index >= testActions.size()) return false;
  if (testActions[index].onSettings) {
    Settings* s = DataManager::GetSettings();
    if (s) s->ClearData();
    return s != nullptr;
  }
  engine::Component* c = testActions[index].component.Get();
  if (!c) return false;
  return engine::Registry::Invoke(*c, testActions[index].operation, {});
}

// The controls are registered as references for data to fill in. One left unset reads as null, and
// the code above tests for that before using it.
void RegisterDebuggerType() {
  engine::RegisterComponent<Debugger>("Debugger")
      .Field("button", &Debugger::button)
      .Field("window", &Debugger::window)
      .Field("timeScaler", &Debugger::timeScaler)
      .Field("resetTimescaleBtn", &Debugger::resetTimescaleBtn)
      .Field("clearDataBtn", &Debugger::clearDataBtn)
      .Field("clearTutorialBtn", &Debugger::clearTutorialBtn)
      .Field("resetSceneBtn", &Debugger::resetSceneBtn)
      .Field("loadSceneBtn", &Debugger::loadSceneBtn)
      .Field("loadSceneIndex", &Debugger::loadSceneIndex)
      .Field("testActionsParent", &Debugger::testActionsParent)
      .Field("setupErrorsParent", &Debugger::setupErrorsParent)
      .Op("OnButtonClick", &Debugger::OnButtonClick);
}

}  // namespace game

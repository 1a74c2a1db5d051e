#pragma once
// Loads the scene's saveables and saves them all whenever the application loses focus.
//
// Guarantees. A saveable on an object that is active when the handler starts is loaded in the
// handler's start hook, in hierarchy order. One whose object is inactive then (a site, an upgrade
// station or a money stack that appears only when something is built) is loaded when it first
// becomes active, in that frame and before its own start hook (only a wake-up from a focus or
// quit hook gets its start hook first), and saved from then on under the same keys; one that
// never becomes active is never loaded or saved. A saveable that goes away after it was loaded
// (the tutorial removes itself) is still saved at every later focus loss, with the values it had
// when it went: its Save() is captured as it is destroyed and the capture written in its place.
//
// Assumptions. Saveables are on the scene's objects when the handler starts; ones created later
// (clones) are not handled, since a copy would load and overwrite its original's keys. A saveable
// loaded late must, like every saveable, wait a frame after its start hook before using the
// loaded values. Saving follows the Settings asset's `enableSaving`, read at each pass.
//
// Algorithm. Twice per frame (before the start hooks, and after every other hook just before the
// frame's destroys) the handler looks at the saveables still waiting for their first activation
// and at the loaded ones that are being destroyed. A focus loss does the same look first, then
// writes each member's values in order; two members writing one key are named in one error.
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/component.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/core/save/saveable.hpp"

namespace game {

class SaveLoadHandler : public engine::Component {
 public:
  // The saveables loaded so far, in the order they were loaded (and are saved).
  std::vector<engine::Ref<ISaveable>> objectsToSave;

  void OnStart() override;
  void OnFocusChanged(bool hasFocus) override;

  // Loads the saveables that have become active and captures the ones being destroyed. Run by
  // the world once a frame; safe to call at any time.
  void Track();

 private:
  struct Member {
    engine::Ref<ISaveable> saveable;
    engine::Ref<engine::Component> component;
    std::optional<SaveSnapshot> last;  // set once it is going away
    std::string path;                  // its object, for messages after it has gone
  };
  void Admit(ISaveable& saveable, bool load);
  bool GoingAway(const engine::Component& component, const ISaveable& saveable);
  void CheckKeys(const SaveSnapshot& values, size_t member);

  std::vector<Member> members_;
  std::vector<engine::Ref<ISaveable>> waiting_;  // on objects that have not been active yet
  std::vector<ISaveable*> scratch_;
  std::unordered_map<std::string, size_t> keyOwners_;  // this pass: key -> first member writing it
  std::unordered_set<std::string> reportedKeys_;
};

}  // namespace game

#pragma once
// Loads the scene's saveables and saves them all: every `autosaveInterval` seconds of play, at
// once after a milestone (SaveSoon: a site finished, a level bought, a tutorial stage done), on
// focus loss (which the app also delivers before a quit and on a terminating signal) and before
// the scene is swapped for another.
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
// A save writes every member in one frame, before the store's end-of-frame commit, so the whole
// game goes into one transaction: the tutorial's end is never on the disk without the balance
// and the sites that came with it. A save also writes when it was made (the wall clock, for the
// earnings while away) and how long the game has been played in all.
//
// Clearing the store (the debug panel, the Settings asset) stops every write of the running
// scene: its next save would bring the old game back. The next scene's handler writes again.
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
  // Seconds of play (unscaled time) between two saves; 0 or less saves only on the other occasions.
  float autosaveInterval = 10;

  // Stored keys of the handler's own (SaveField keys; the store adds the type's name).
  static constexpr const char* kSavedAtKey = "savedAt";    // wall clock of the save, seconds
  static constexpr const char* kPlayTimeKey = "playTime";  // seconds played over all runs

  void OnStart() override;
  void OnFocusChanged(bool hasFocus) override;

  // Saves every member now (nothing with saving off in Settings, or after the store was cleared).
  void SaveAll();
  // A milestone: the handlers of the current world save at the end of this frame, after every
  // hook of it, so the milestone and what led to it land in one commit. Safe without a world.
  static void SaveSoon();
  // Stops every write to the store until the next scene's handler starts (the store was cleared).
  static void StopWritingUntilNextScene(engine::World& world);
  static bool WritingStopped(const engine::World& world);

  // Wall-clock seconds between the save this run loaded and the start of the run; 0 when nothing
  // was saved, or the clock now reads earlier than the save did (set back).
  double secondsAway() const { return secondsAway_; }
  // Seconds played over all runs, the loaded total included.
  double playTime() const { return playTime_; }
  // The frame's autosave check; run by the world after every hook of the frame.
  void Autosave(bool milestone);

  // Loads the saveables that have become active and captures the ones being destroyed. Run by
  // the world once a frame; safe to call at any time.
  void Track();

 private:
  struct Member {
    engine::Ref<ISaveable> saveable;
    engine::Ref<engine::Component> component;
    std::optional<SaveSnapshot> last;  // set once it is going away
    std::string path;                  // its object, for messages after it has gone
    SaveSnapshot now;                  // each save's capture, its storage kept for the next
  };
  struct KeyOwner {
    size_t member = 0;
    uint64_t pass = 0;  // the save that last wrote the key
  };
  void Admit(ISaveable& saveable, bool load);
  bool GoingAway(const engine::Component& component);
  void CheckKeys(const SaveSnapshot& values, size_t member);

  std::vector<Member> members_;
  std::vector<engine::Ref<ISaveable>> waiting_;  // on objects that have not been active yet
  // Key -> the first member writing it in save number `pass`. Entries of earlier saves are stale
  // rather than removed, so a save of the same keys as the last one adds no entry.
  std::unordered_map<std::string, KeyOwner> keyOwners_;
  uint64_t savePass_ = 0;
  std::unordered_set<std::string> reportedKeys_;
  double sinceSave_ = 0;
  double secondsAway_ = 0;
  double playTime_ = 0;
  uint64_t lastFrame_ = UINT64_MAX;  // the frame whose play time was last counted
};

}  // namespace game

#pragma once
// The build list (assets/scenes/build.json: {"scenes": ["splash", "salon"]}) and scene loading by
// index or name, at once or spread over frames with progress (0 to 0.9 while loading, 1 when
// the new scene has replaced the old one).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/world.hpp"

namespace engine {

struct SceneLoadOperation {
  float progress = 0;
  bool isDone = false;
  bool failed = false;
  std::string error;
};

class SceneManager : public WorldService {
 public:
  explicit SceneManager(World& world);
  uint32_t Phases() const override { return PhaseBit(FramePhase::EndOfFrame); }
  // Last: the other end-of-frame services finish the frame on the scene they ran it with.
  int Order() const override { return 20; }
  void OnPhase(FramePhase phase) override;

  // Reads the build list; false with a message when it is missing or malformed.
  bool LoadBuildList(std::string* error);
  const std::vector<std::string>& buildList() const { return scenes_; }
  // A scene name or a path to a scene file; empty with a message when neither exists.
  std::string SceneFile(const std::string& nameOrPath, std::string* error) const;

  // Replaces the current scene now. False (and the old scene kept) when the new one is bad, or
  // when loads asked for from the hooks of new scenes nest more than 16 deep. A load asked for
  // by a hook of the old scene's unload replaces the scene this one was bringing in; what the
  // unload's hooks make at the top goes with the old scene.
  bool LoadScene(const std::string& nameOrPath, std::string* error);
  bool LoadScene(int buildIndex, std::string* error);
  // Loads over the next frames and activates at the end of the last one.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);

  // The message of the last failed load, if any (the app stops on it).
  const std::string& lastError() const { return lastError_; }
  // Called with the message when a load started by LoadSceneAsync fails; unset, it is logged.
  // The app ends the run on it: a game that cannot load its next scene has nothing to show.
  std::function<void(const std::string& error)> onAsyncLoadFailed;
  // Raised as a new scene is about to replace the running one, while the old scene is still
  // whole: the last moment to keep what it holds (the game saves here).
  Event<> beforeUnload;

 private:
  bool Activate(const std::string& file, const std::string& name, int index, std::string* error);
  void AsyncLoadFailed(const std::string& error);
  std::vector<std::string> scenes_;
  struct Pending {
    std::shared_ptr<SceneLoadOperation> op;
    std::string file;
    std::string name;
    int index = -1;
    int step = 0;
  };
  std::vector<Pending> pending_;
  std::string lastError_;
  static constexpr int kMaxNestedLoads = 16;
  // Rounds of destroying what the old scene's destroy hooks made, before the rest is left.
  static constexpr int kMaxStrayRounds = 16;
  int activating_ = 0;  // loads under way, nested when hooks of a new scene ask for the next
  // A scene built and waiting for the old one to be all gone.
  struct Prepared {
    std::vector<GameObject*> roots;
    std::string name;
    int index = -1;
  };
  int unloading_ = 0;                    // the old scene's destroy hooks are running
  std::optional<Prepared> replacement_;  // asked for by one of them
};

}  // namespace engine

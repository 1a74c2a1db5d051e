#include "engine/scene/scene_manager.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/core/scoped_count.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_loader.hpp"

namespace engine {

SceneManager::SceneManager(World& world) : WorldService(world) {}

bool SceneManager::LoadBuildList(std::string* error) {
  std::string problem;
  const std::string file = AssetDatabase::Resolve("scenes/build.json", &problem);
  std::ifstream in(file);
  if (file.empty() || !in) {
    if (error) *error = file + ": cannot read the build list";
    return false;
  }
  try {
    const auto j = nlohmann::json::parse(in);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
      throw std::runtime_error("at /: expected {\"scenes\": [names]}");
    std::vector<std::string> scenes;
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
      if (!j["scenes"][i].is_string())
        throw std::runtime_error("at /scenes/" + std::to_string(i) + ": expected a scene name");
      const std::string name = j["scenes"][i].get<std::string>();
      // A name, looked up in the scenes folder: a path here would be read as one typed on the
      // command line, from anywhere.
      if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.ends_with(".json"))
        throw std::runtime_error("at /scenes/" + std::to_string(i) + ": '" + name +
                                 "' is no scene name (a name of a file in scenes/, without .json)");
      scenes.push_back(name);
    }
    scenes_ = std::move(scenes);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = file + ": " + e.what();
    return false;
  }
}

// A slash or a ".json" ending marks a path, which is returned unchanged if it exists. Anything
// else is a scene name: "salon" resolves through "scenes/salon.json".
std::string SceneManager::SceneFile(const std::string& nameOrPath, std::string* error) const {
  namespace fs = std::filesystem;
  // A path the user typed on the command line is theirs to give; names come from data.
  if (nameOrPath.find('/') != std::string::npos || nameOrPath.ends_with(".json")) {
    if (fs::exists(nameOrPath)) return nameOrPath;
    if (error) *error = nameOrPath + ": no such scene file";
    return {};
  }
  const std::string file = AssetDatabase::Resolve("scenes/" + nameOrPath + ".json", error);
  if (file.empty()) return {};
  if (!fs::exists(file)) {
    if (error) *error = "no scene named '" + nameOrPath + "' (" + file + ")";
    return {};
  }
  return file;
}

bool SceneManager::Activate(const std::string& file, const std::string& name, int index, std::string* error) {
  // Loads asked for from the hooks of the scene being placed nest inside this one; a scene that
  // loads itself as it starts would nest without end.
  if (activating_ >= kMaxNestedLoads) {
    lastError_ = file + ": scene loads asked for from the hooks of the loads before nest more than " +
                 std::to_string(kMaxNestedLoads) + " deep (a scene that loads itself?)";
    if (error) *error = lastError_;
    return false;
  }
  // Build the new scene off to the side first: a bad file leaves the running scene untouched.
  std::string why;
  const auto roots = LoadSceneFile(world(), file, /*place=*/false, &why);
  if (!roots) {
    lastError_ = why;
    if (error) *error = why;
    return false;
  }
  if (unloading_ > 0) {
    // Asked for by a hook of the old scene's unload: it comes in in place of the scene that
    // unload makes way for, once the old scene is all gone. The last one asked for wins.
    if (replacement_)
      for (GameObject* r : replacement_->roots) world().DiscardUnplaced(*r);
    replacement_ = Prepared{*roots, name, index};
    return true;
  }
  const ScopedCount activating(activating_);
  Prepared next{*roots, name, index};
  beforeUnload.Invoke();
  {
    const ScopedCount unloading(unloading_);
    world().UnloadScene();
    world().ProcessDestroys();
    // What the old scene's destroy hooks made at the top (an effect spawned as it goes) is the
    // old scene's too. A few rounds: a hook may make an object whose own destroy makes another.
    for (int round = 0;; ++round) {
      bool stray = false;
      for (Transform* r : world().roots()) {
        GameObject& g = r->gameObject();
        if (g.surviveSceneLoads || g.isDestroyQueued()) continue;
        world().Destroy(g);
        stray = true;
      }
      if (!stray) break;
      if (round == kMaxStrayRounds) {
        spdlog::error("{}: the old scene's destroy hooks keep making objects; the last ones stay", file);
        break;
      }
      world().ProcessDestroys();
    }
  }
  if (replacement_) {
    for (GameObject* r : next.roots) world().DiscardUnplaced(*r);
    next = std::move(*replacement_);
    replacement_.reset();
  }
  world().sceneName = next.name;
  world().sceneBuildIndex = next.index;
  world().Place(next.roots);
  return true;
}

void SceneManager::AsyncLoadFailed(const std::string& error) {
  if (onAsyncLoadFailed)
    onAsyncLoadFailed(error);
  else
    spdlog::error("{}", error);  // nobody else may be watching an asynchronous load
}

bool SceneManager::LoadScene(const std::string& nameOrPath, std::string* error) {
  const std::string file = SceneFile(nameOrPath, error);
  if (file.empty()) return false;
  // Stays -1 for a scene that is not in the build list.
  int index = -1;
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i] == nameOrPath) index = static_cast<int>(i);
  const std::string name = std::filesystem::path(file).stem().string();
  return Activate(file, name, index, error);
}

bool SceneManager::LoadScene(int buildIndex, std::string* error) {
  // The message is dropped here because a list that stays empty fails the range check below, which
  // reports the index.
  if (scenes_.empty()) LoadBuildList(nullptr);
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) {
    if (error) *error = "no scene with build index " + std::to_string(buildIndex);
    return false;
  }
  return LoadScene(scenes_[buildIndex], error);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<SceneLoadOperation>();
  if (scenes_.empty()) LoadBuildList(nullptr);
  std::string error;
  std::string file;
  if (buildIndex >= 0 && buildIndex < static_cast<int>(scenes_.size()))
    file = SceneFile(scenes_[buildIndex], &error);
  else
    error = "no scene with build index " + std::to_string(buildIndex);
  // The caller still gets an operation, already done and failed, and the failure callback has run
  // before this returns.
  if (file.empty()) {
    op->failed = true;
    op->isDone = true;
    op->error = error;
    lastError_ = error;
    AsyncLoadFailed(error);
    return op;
  }
  pending_.push_back({op, file, scenes_[buildIndex], buildIndex, 0});
  return op;
}

void SceneManager::OnPhase(FramePhase) {
  // One step per frame: the loading bar moves through 0.3, 0.6 and 0.9, then the swap.
  for (size_t i = 0; i < pending_.size();) {
    Pending& p = pending_[i];
    // Steps 1 to 3 only move the progress; the file is read and activated on the fourth call.
    ++p.step;
    static constexpr float kProgress[] = {0, 0.3f, 0.6f, 0.9f};
    if (p.step < 4) {
      p.op->progress = kProgress[p.step];
      ++i;
      continue;
    }
    std::string error;
    // Taken out of the queue before activation: a hook that runs during Activate may queue another
    // load, and growing pending_ would leave p dangling.
    Pending done = std::move(p);
    pending_.erase(pending_.begin() + static_cast<long>(i));
    if (Activate(done.file, done.name, done.index, &error)) {
      done.op->progress = 1;
    } else {
      done.op->failed = true;
      done.op->error = error;
      AsyncLoadFailed(error);
    }
    done.op->isDone = true;
    return;  // the world changed under us; further loads wait for the next frame
  }
}

}  // namespace engine

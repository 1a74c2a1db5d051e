#pragma once
// Plays a script (engine/script/script.hpp) into a running world.
//
// What it guarantees. A step runs at the start of the first frame whose unscaled time since the
// scene's first frame is at least its `at` (the first frame itself is time 0); steps due in the
// same frame run in order. Scripted input behaves as a player's would in that same frame: a key
// is down in the step's frame and up in the next, a press is seen as pressed, a focus change or a
// quit is delivered in that frame's platform events (a quit delivers a focus loss first, as a
// closing window does). Reads record the value as it is at the start of the step's frame.
// A step that names something that does not exist (an object, a component on it) or gives a
// field a value it cannot take stops the script: `lastError()` names the file and the step (and
// the message is logged once), no later step runs, and a focus loss and a quit are delivered in
// that frame, so the run ends with it as a closed window would (the game saves on the focus loss).
//
// What it assumes. The runner is a service of the Input phase and must run before the Input
// service in it, so it has to be created first: right after the world, before any scene or
// service that asks for Input (the constructor refuses otherwise). The app decides which scene
// the clock counts from (`SetClockStart`); by default it is the first frame of the run.
//
// The algorithm. Each Input phase: if the clock has not started, ask whether the scene it counts
// from is active; the first frame where it is marks time 0. Then run every step whose `at` is
// due, in the sorted order the parser left them, and stop at the first that is not.
//
// The data. The script's steps and the index of the next one; the reads, in the order taken.
//
//   auto& runner = world.Service<engine::ScriptRunner>();      // first thing after the world
//   runner.SetScript(std::move(script));
//   runner.SetClockStart([](const engine::World& w) { return w.sceneBuildIndex == 1; });
//   ... run the frames ...
//   if (!runner.lastError().empty()) Fail(runner.lastError());
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/script/script.hpp"

namespace engine {

class Input;

struct ScriptRead {
  double at = 0;         // the step's `at`
  std::string path;      // the read's target as written
  nlohmann::json value;  // through the field's codec; a bool for ".active", [x, y, z] for ".position"
};

class ScriptRunner final : public WorldService {
 public:
  explicit ScriptRunner(World& world);
  uint32_t Phases() const override { return PhaseBit(FramePhase::Input); }
  // Before Input: a scripted press made in this phase is read in this same frame.
  int Order() const override { return -30; }
  void OnPhase(FramePhase phase) override;

  void SetScript(Script script);
  // Time 0 is the first frame in whose Input phase `sceneActive` holds (null: the first frame).
  void SetClockStart(std::function<bool(const World&)> sceneActive) { sceneActive_ = std::move(sceneActive); }

  bool clockStarted() const { return clockStarted_; }
  // Unscaled seconds since time 0 (0 before it).
  double sceneTime() const;
  // Every step has run (or the script stopped on an error).
  bool finished() const { return next_ >= script_.steps.size(); }
  // Empty unless a step stopped the script; then "<file>: step 3: ...".
  const std::string& lastError() const { return error_; }
  const std::vector<ScriptRead>& reads() const { return reads_; }

 private:
  // False with `error_` set (and logged) when the step cannot run.
  bool Run(const ScriptStep& step);
  bool Fail(const ScriptStep& step, const std::string& problem);
  bool Stop(std::string message);
  GameObject* FindObject(const ScriptStep& step);
  Component* FindComponent(const ScriptStep& step);
  Input& input();

  Script script_;
  size_t next_ = 0;
  std::function<bool(const World&)> sceneActive_;
  bool clockStarted_ = false;
  double clockOrigin_ = 0;
  std::string error_;
  std::vector<ScriptRead> reads_;
};

}  // namespace engine

#pragma once
// The guide. Released task sequences queue up; the guide walks to each task's destination (the
// camera shows it), then talks: a speech box with the text typed out.
//
// Holding the player. The player is held (moved by navigation, following the guide when a task
// asks) only while the camera is away from them: from a task's start for as long as it shows the
// destination, never more than `maxHoldTime` at a time. The close-up of the talking guide is part
// of that shot and goes with it. Everything else (the walk, the talk) leaves the player walking.
// The upgrade office (which freezes the player) and the car (which drives with the joystick) keep
// what they took; the guide takes the player back once they let go, while its hold lasts.
//
// Taps. A tap (a short press that does not drag, not on a button) while a line is on screen ends
// the line; during the shot it ends the shot. A tap on the guide (its figure on screen, or its
// badge: a button wired to TapGuide) when nothing is said shows the last line again, until read
// or tapped away.
//
// A line stays, once typed, at least as long as it takes to read: `readTimePerCharacter` a
// character and `readTimeExtra` more, or `delayAfterSpeech` when that is longer.
// The index of the next sequence is saved; the queue and the machine are not.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "game/core/fsm/finite_state_machine.hpp"
#include "game/core/save/saveable.hpp"
#include "game/guidance/ceo_task.hpp"

namespace engine {
class NavMeshAgent;
class Text;
}  // namespace engine

namespace game {

class MovementState;
class PlayerMovementManager;

class CEO : public engine::Component, public ISaveable {
 public:
  struct Stats {
    float typingSpeed = 0;
    float delayBeforeSpeech = 0;
    float delayAfterSpeech = 0;
    float readTimePerCharacter = 0.06f;
    float readTimeExtra = 2.0f;
  };
  struct TasksSequence {
    std::vector<CeoTask> tasks;
  };

  Stats stats;
  std::unique_ptr<FiniteStateMachine> fsm;
  std::vector<TasksSequence> tasksSequences;
  std::deque<CeoTask> tasks;
  CeoTask currentTask;
  engine::Ref<engine::GameObject> cmVirtualCamera;
  engine::Ref<engine::GameObject> speechBox;
  engine::Ref<engine::Text> text;
  engine::Ref<engine::NavMeshAgent> agent;
  engine::Ref<engine::NavMeshAgent> playerAgent;
  int currentTasksIndex = 0;
  float maxHoldTime = 3.0f;  // real seconds the player is held at a time, at most

  // A press released within this time and this many pixels of where it went down is a tap.
  static constexpr double kTapSeconds = 0.35;
  static constexpr float kTapSlopPixels = 24.0f;
  // How near (pixels) to the guide's figure on screen a tap counts as a tap on the guide.
  static constexpr float kGuideTapPixels = 60.0f;
  // Real seconds the guide walks to a task's place before it talks wherever it stands.
  static constexpr double kMaxWalkSeconds = 4.0;

  // What a tap does now (see above); `onGuide` when it was on the guide's figure or badge.
  void Tap(bool onGuide);
  // A tap on the guide's badge (designer-wired to its button).
  void TapGuide() { Tap(true); }
  // The line said last (also after a restart: the last line of the last released sequence).
  const std::string& lastLine() const { return lastLine_; }
  bool holding() const { return holding_; }
  bool replaying() const { return replaying_; }
  // How long `line` stays on screen once typed, at least: the time it takes to read.
  static float ReadTime(const Stats& s, const std::string& line);
  // Whether the speech box shows a line now (typed, typing or shown again).
  bool LineShown() const;

  // Releases the next sequence. A saved index at or past the end (the list was shortened since)
  // counts as all released; a negative one as the first. The index itself is left as loaded
  // until a sequence is released, so a save never rewrites what it could not use.
  void DoNextTasks();
  // Releases sequence `sequence` unless it or a later one was released already (the saved index
  // says so), then counts every sequence up to it as released. A tutorial stage names its own
  // sequence: entered again after a restart, it must not release the next stage's talk early.
  // An index outside the list releases nothing. What was queued and not yet begun is dropped:
  // the player is past the steps it was about.
  void DoTasks(int sequence);
  void GiveTask(const CeoTask& task);
  void GiveTasks(const std::vector<CeoTask>& newTasks);

  void Save() override;
  void Load() override;

  void OnStart() override;
  void OnUpdate() override;
  void OnEnable() override;
  void OnDisable() override;

  // The machine's states, for tests and the inspector.
  FsmState* idleState() const { return idle_.get(); }
  FsmState* taskState() const { return task_.get(); }
  FsmState* talkingState() const { return talking_.get(); }

 private:
  void InitializeFiniteStateMachine();
  void StartNewTask();
  void StartTalking();
  void ExitTalking();
  void SwitchPlayerMovement(bool joystick);
  void HoldPlayerMovement();
  MovementState* WantedPlayerMovement(const PlayerMovementManager& m) const;
  void StartHold(float seconds);
  void EndHold();
  void ReadTaps();
  bool PointOnGuide(engine::Vec2 screen) const;
  void SkipLine();
  void ShowLastLine();
  void EndReplay();
  engine::Routine ReplayRoutine(float seconds);

  std::unique_ptr<FsmState> idle_, task_, talking_;
  engine::RoutineHandle speech_;
  engine::RoutineHandle replay_;
  bool leading_ = false;    // from the lead's start (idle to task) to its end (talking to idle)
  bool following_ = false;  // a task of this lead had the player follow
  bool holding_ = false;    // the player is held for the current shot
  double holdEnds_ = 0;     // unscaled time
  double taskStarted_ = 0;  // unscaled time
  bool replaying_ = false;
  std::string lastLine_;
  // The press being watched for a tap.
  bool pressWatched_ = false;
  double pressedAt_ = 0;
  engine::Vec2 pressedPos_{0.0f};
};

// Registers CEO, its stats and its task sequences with the engine; register_guidance_types.cpp calls it.
void RegisterCeoTypes();

}  // namespace game

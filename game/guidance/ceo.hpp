#pragma once
// The guide. Released task sequences queue up; the guide walks to each task's destination (the
// camera shows it), then talks: a close-up camera and a speech box with the text typed out. While
// it is busy the player moves by navigation (following the guide when a task asks); joystick
// movement comes back when the last queued task has been spoken. The upgrade office (which
// freezes the player) and the car (which drives with the joystick) keep what they took; the guide
// takes the player back once they let go, and a lead that ends gives back only what it holds.
// The index of the next sequence is saved; the queue and the machine are not.
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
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

  // Releases the next sequence. A saved index at or past the end (the list was shortened since)
  // counts as all released; a negative one as the first. The index itself is left as loaded
  // until a sequence is released, so a save never rewrites what it could not use.
  void DoNextTasks();
  // Releases sequence `sequence` unless it or a later one was released already (the saved index
  // says so), then counts every sequence up to it as released. A tutorial stage names its own
  // sequence: entered again after a restart, it must not release the next stage's talk early.
  // An index outside the list releases nothing.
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

  std::unique_ptr<FsmState> idle_, task_, talking_;
  engine::RoutineHandle speech_;
  bool leading_ = false;    // from the lead's start (idle to task) to its end (talking to idle)
  bool following_ = false;  // a task of this lead had the player follow
};

}  // namespace game

#include "game/guidance/ceo.hpp"

#include "engine/nav/nav_mesh_agent.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/player/player_movement_manager.hpp"
#include "game/player/player_movements.hpp"
#include "game/player/player_navmesh_movement.hpp"

namespace game {

void CEO::OnStart() { InitializeFiniteStateMachine(); }

// A guide switched off mid-lead (hidden by a designer event) must not keep the player on a
// leash it no longer walks, nor leave its close-up camera live; its typing routine ends with it.
// Switched on again it picks the lead up: the player is taken back and the talk typed anew.
void CEO::OnDisable() {
  if (!leading_) return;
  if (PlayerMovementManager* m = PlayerMovementManager::Instance();
      m && !m->gameObject().isDestroyQueued() && m->currentMovementState.Get() == m->navmeshMovement.Get())
    m->SwitchMovementState(m->playerMovement.Get());
  if (fsm && fsm->currentState == talking_.get()) ExitTalking();
}

void CEO::OnEnable() {
  if (!leading_ || !fsm) return;
  HoldPlayerMovement();
  if (fsm->currentState == talking_.get() && !currentTask.finishedSpeech) StartTalking();
}

void CEO::OnUpdate() {
  if (!fsm) return;
  fsm->Execute(fsm->Tick());
  if (leading_) HoldPlayerMovement();
}

void CEO::InitializeFiniteStateMachine() {
  idle_ = std::make_unique<FsmState>();
  task_ = std::make_unique<FsmState>([this] { StartNewTask(); });
  talking_ = std::make_unique<FsmState>([this] { StartTalking(); }, FsmAction{}, [this] { ExitTalking(); });

  idle_->When([this] { return !tasks.empty(); }, task_.get(), [this] { SwitchPlayerMovement(false); });
  task_->When(
      [this] {
        engine::NavMeshAgent* a = agent.Get();
        return !a || a->remainingDistance() - a->stoppingDistance < 0.1f;
      },
      talking_.get());
  talking_->When([this] { return currentTask.finishedSpeech && tasks.empty(); }, idle_.get(),
                 [this] { SwitchPlayerMovement(true); });
  talking_->When([this] { return currentTask.finishedSpeech && !tasks.empty(); }, task_.get());
  fsm = std::make_unique<FiniteStateMachine>(idle_.get());
}

void CEO::DoNextTasks() {
  const int count = static_cast<int>(tasksSequences.size());
  if (currentTasksIndex >= count) return;
  const int index = currentTasksIndex < 0 ? 0 : currentTasksIndex;
  GiveTasks(tasksSequences[static_cast<size_t>(index)].tasks);
  currentTasksIndex = index + 1;
}

void CEO::DoTasks(int sequence) {
  if (sequence < 0 || sequence >= static_cast<int>(tasksSequences.size())) return;
  if (currentTasksIndex > sequence) return;
  GiveTasks(tasksSequences[static_cast<size_t>(sequence)].tasks);
  currentTasksIndex = sequence + 1;
}

void CEO::GiveTask(const CeoTask& task) { tasks.push_back(task); }

void CEO::GiveTasks(const std::vector<CeoTask>& newTasks) {
  for (const CeoTask& t : newTasks) tasks.push_back(t);
}

void CEO::StartNewTask() {
  currentTask = tasks.front();
  tasks.pop_front();
  if (engine::NavMeshAgent* a = agent.Get()) currentTask.GoToDestination(*a);
  if (currentTask.playerFollow) {
    following_ = true;
    if (PlayerMovementManager* m = PlayerMovementManager::Instance())
      if (PlayerNavmeshMovement* nav = m->navmeshMovement.Get(); nav && m->currentMovementState.Get() == nav)
        nav->SetFollowTarget(&transform());
  }
}

void CEO::StartTalking() {
  if (engine::GameObject* cam = cmVirtualCamera.Get()) cam->SetActive(true);
  if (engine::GameObject* box = speechBox.Get()) box->SetActive(true);
  // A routine from an earlier talk may still run (a re-queued task ends its talk early).
  StopRoutine(speech_);
  speech_ = StartRoutine(currentTask.SpeechCoroutine(*this));
}

void CEO::ExitTalking() {
  if (engine::GameObject* box = speechBox.Get()) box->SetActive(false);
  if (engine::GameObject* cam = cmVirtualCamera.Get()) cam->SetActive(false);
}

// The upgrade office and the car take the player's movement too. The guide never pulls the
// player off an office stand (no movement: the office gives it back when it closes) and leaves
// the joystick to a player in the car (the player's object is switched off; the car drives with
// that joystick). Whatever they hand back during a lead, the guide takes again the next frame.
MovementState* CEO::WantedPlayerMovement(const PlayerMovementManager& m) const {
  if (!leading_ || !m.gameObject().activeInHierarchy()) return m.playerMovement.Get();
  return m.navmeshMovement.Get();
}

void CEO::HoldPlayerMovement() {
  PlayerMovementManager* m = PlayerMovementManager::Instance();
  if (!m) return;
  MovementState* current = m->currentMovementState.Get();
  MovementState* wanted = WantedPlayerMovement(*m);
  if (!current || !wanted || current == wanted) return;
  m->SwitchMovementState(wanted);
  // Taken back mid-run, the player follows again if a task of this run asked for it (leaving the
  // navigation state dropped the follow target).
  if (following_ && wanted == m->navmeshMovement.Get())
    if (PlayerNavmeshMovement* nav = m->navmeshMovement.Get()) nav->SetFollowTarget(&transform());
}

void CEO::SwitchPlayerMovement(bool joystick) {
  PlayerMovementManager* m = PlayerMovementManager::Instance();
  leading_ = !joystick;
  if (joystick) following_ = false;
  if (!m) return;
  // A lead that ends gives back only what it holds: the office keeps a player it froze.
  if (joystick && m->currentMovementState.Get() != m->navmeshMovement.Get()) return;
  HoldPlayerMovement();
}

void CEO::Save() { SaveSystemManager::SaveField("taskIndex", currentTasksIndex); }

void CEO::Load() { currentTasksIndex = SaveSystemManager::LoadField("taskIndex", currentTasksIndex); }

}  // namespace game

#include "game/guidance/ceo.hpp"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/camera/camera.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/core/camera/vantage_controller.hpp"
#include "game/core/frame/helpers.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/player/player_movement_manager.hpp"
#include "game/player/player_movements.hpp"
#include "game/player/player_navmesh_movement.hpp"

namespace game {

void CEO::OnStart() { InitializeFiniteStateMachine(); }

// A guide switched off mid-hold (hidden by a designer event) must not keep the player on a
// leash it no longer walks, nor leave its close-up camera live; its typing routine ends with it.
// Switched on again it picks the lead up: the player is taken back while the hold lasts and the
// talk typed anew.
void CEO::OnDisable() {
  EndReplay();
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
  ReadTaps();
  if (holding_ && world().time.unscaledTime >= holdEnds_) EndHold();
  fsm->Execute(fsm->Tick());
  if (holding_) HoldPlayerMovement();
}

void CEO::InitializeFiniteStateMachine() {
  idle_ = std::make_unique<FsmState>();
  task_ = std::make_unique<FsmState>([this] { StartNewTask(); });
  talking_ = std::make_unique<FsmState>([this] { StartTalking(); }, FsmAction{}, [this] { ExitTalking(); });

  idle_->When([this] { return !tasks.empty(); }, task_.get(), [this] { SwitchPlayerMovement(false); });
  // A guide kept from its spot (customers crowding it) talks where it is after a while: the
  // player is walking meanwhile and must not miss the line.
  task_->When(
      [this] {
        engine::NavMeshAgent* a = agent.Get();
        return !a || a->remainingDistance() - a->stoppingDistance < 0.1f ||
               world().time.unscaledTime - taskStarted_ >= kMaxWalkSeconds;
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
  // Lines still waiting to be said belong to steps the player has already taken: they would come
  // after the fact. The line on screen stays until read.
  tasks.clear();
  GiveTasks(tasksSequences[static_cast<size_t>(sequence)].tasks);
  currentTasksIndex = sequence + 1;
}

void CEO::GiveTask(const CeoTask& task) { tasks.push_back(task); }

void CEO::GiveTasks(const std::vector<CeoTask>& newTasks) {
  for (const CeoTask& t : newTasks) tasks.push_back(t);
}

void CEO::StartNewTask() {
  EndReplay();
  taskStarted_ = world().time.unscaledTime;
  currentTask = tasks.front();
  tasks.pop_front();
  // The shot of the destination is the hold: the player stands while the camera is away from
  // them, so the shot is cut to the longest hold. A follow without a shot is held as long.
  const float limit = std::max(0.0f, maxHoldTime);
  currentTask.showDuration = std::min(currentTask.showDuration, limit);
  float hold = currentTask.destination.Get() ? currentTask.showDuration : 0.0f;
  if (currentTask.playerFollow) hold = limit;
  if (hold > 0.0f) StartHold(hold);
  if (engine::NavMeshAgent* a = agent.Get()) currentTask.GoToDestination(*a);
  if (currentTask.playerFollow) {
    following_ = true;
    if (PlayerMovementManager* m = PlayerMovementManager::Instance())
      if (PlayerNavmeshMovement* nav = m->navmeshMovement.Get(); nav && m->currentMovementState.Get() == nav)
        nav->SetFollowTarget(&transform());
  }
}

void CEO::StartTalking() {
  // The close-up belongs to the shot: once the player walks again the camera stays with them.
  if (holding_)
    if (engine::GameObject* cam = cmVirtualCamera.Get()) cam->SetActive(true);
  if (engine::GameObject* box = speechBox.Get()) box->SetActive(true);
  lastLine_ = currentTask.speech;
  // A routine from an earlier talk may still run (a re-queued task ends its talk early).
  StopRoutine(speech_);
  speech_ = StartRoutine(currentTask.SpeechCoroutine(*this));
}

void CEO::ExitTalking() {
  if (engine::GameObject* box = speechBox.Get()) box->SetActive(false);
  if (engine::GameObject* cam = cmVirtualCamera.Get()) cam->SetActive(false);
}

void CEO::StartHold(float seconds) {
  holding_ = true;
  holdEnds_ = world().time.unscaledTime + seconds;
  HoldPlayerMovement();
}

void CEO::EndHold() {
  if (!holding_) return;
  holding_ = false;
  if (engine::GameObject* cam = cmVirtualCamera.Get()) cam->SetActive(false);
  PlayerMovementManager* m = PlayerMovementManager::Instance();
  // Gives back only what the hold has: the office keeps a player it froze, the car its driver.
  if (m && !m->gameObject().isDestroyQueued() && m->currentMovementState.Get() == m->navmeshMovement.Get())
    m->SwitchMovementState(m->playerMovement.Get());
}

// The upgrade office and the car take the player's movement too. The guide never pulls the
// player off an office stand (no movement: the office gives it back when it closes) and leaves
// the joystick to a player in the car (the player's object is switched off; the car drives with
// that joystick). Whatever they hand back during a hold, the guide takes again the next frame.
MovementState* CEO::WantedPlayerMovement(const PlayerMovementManager& m) const {
  if (!holding_ || !m.gameObject().activeInHierarchy()) return m.playerMovement.Get();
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
  leading_ = !joystick;
  if (!joystick) return;  // the lead's tasks hold the player, each for its own shot
  following_ = false;
  EndHold();
}

bool CEO::LineShown() const {
  const engine::GameObject* box = speechBox.Get();
  if (!box || !box->activeSelf()) return false;
  return replaying_ || (fsm && fsm->currentState == talking_.get() && !currentTask.finishedSpeech);
}

void CEO::Tap(bool onGuide) {
  if (!fsm) return;
  if (replaying_) {
    EndReplay();
  } else if (LineShown()) {
    SkipLine();
  } else if (holding_) {
    EndHold();
    if (VantageController* vantage = VantageController::Instance()) vantage->EndShow();
  } else if (onGuide && fsm->currentState == idle_.get()) {
    ShowLastLine();
  }
}

// The line ends as if read: the machine moves on at its next check (the next task, or idle).
void CEO::SkipLine() {
  StopRoutine(speech_);
  if (engine::Text* t = text.Get()) t->SetText(currentTask.speech);
  currentTask.finishedSpeech = true;
  EndHold();
}

void CEO::ShowLastLine() {
  if (lastLine_.empty()) return;
  engine::GameObject* box = speechBox.Get();
  if (!box) return;
  box->SetActive(true);
  if (engine::Text* t = text.Get()) t->SetText(lastLine_);
  replaying_ = true;
  StopRoutine(replay_);
  replay_ = StartRoutine(ReplayRoutine(std::max(stats.delayAfterSpeech, ReadTime(stats, lastLine_))));
}

engine::Routine CEO::ReplayRoutine(float seconds) {
  co_await engine::WaitForSeconds{seconds};
  EndReplay();
}

void CEO::EndReplay() {
  if (!replaying_) return;
  replaying_ = false;
  StopRoutine(replay_);
  // A talk that began meanwhile owns the box.
  if (fsm && fsm->currentState == talking_.get()) return;
  if (engine::GameObject* box = speechBox.Get()) box->SetActive(false);
}

// A tap is judged at its release: short, not dragged, and not begun on a button (the badge and
// the panels have their own clicks). It never takes the pointer from the joystick.
void CEO::ReadTaps() {
  engine::Input* input = world().FindService<engine::Input>();
  if (!input) return;
  const double now = world().time.unscaledTime;
  const engine::Vec2 p = input->pointerPosition();
  if (input->pointerPressed()) {
    pressWatched_ = true;
    pressedAt_ = now;
    pressedPos_ = p;
    if (engine::UiSystem* ui = world().FindService<engine::UiSystem>())
      if (dynamic_cast<engine::Button*>(ui->HandlerAt(p))) pressWatched_ = false;
  }
  if (pressWatched_ && glm::distance(p, pressedPos_) > kTapSlopPixels) pressWatched_ = false;
  if (!input->pointerReleased()) return;
  const bool tap = pressWatched_ && now - pressedAt_ <= kTapSeconds;
  pressWatched_ = false;
  if (tap) Tap(PointOnGuide(pressedPos_));
}

// Near the segment from the guide's feet to its head as the main camera draws it.
bool CEO::PointOnGuide(engine::Vec2 screen) const {
  engine::Camera* cam = Helpers::mainCamera();
  if (!cam) return false;
  const engine::Vec3 feet = transform().position();
  const engine::Vec3 a3 = cam->WorldToScreenPoint(feet);
  const engine::Vec3 b3 = cam->WorldToScreenPoint(feet + engine::Vec3(0, 2.4f, 0));
  if (a3.z <= 0 || b3.z <= 0) return false;  // behind the camera
  const engine::Vec2 a(a3), b(b3);
  const engine::Vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0 ? std::clamp(glm::dot(screen - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::distance(screen, a + t * ab) <= kGuideTapPixels;
}

float CEO::ReadTime(const Stats& s, const std::string& line) {
  size_t characters = 0;
  for (unsigned char c : line)
    if ((c & 0xC0) != 0x80) ++characters;  // one per UTF-8 sequence
  return s.readTimePerCharacter * static_cast<float>(characters) + s.readTimeExtra;
}

void CEO::Save() { SaveSystemManager::SaveField("taskIndex", currentTasksIndex); }

void CEO::Load() {
  currentTasksIndex = SaveSystemManager::LoadField("taskIndex", currentTasksIndex);
  // The last line said before the restart, for a tap on the guide.
  // A damaged save may hold any number: only one within the list names a line.
  if (currentTasksIndex > 0 && currentTasksIndex <= static_cast<int>(tasksSequences.size()))
    if (const auto& seq = tasksSequences[static_cast<size_t>(currentTasksIndex - 1)].tasks; !seq.empty())
      lastLine_ = seq.back().speech;
}

void RegisterCeoTypes() {
  engine::RegisterRecord<CEO::Stats>("CEO.Stats")
      .Field("typingSpeed", &CEO::Stats::typingSpeed)
      .Field("delayBeforeSpeech", &CEO::Stats::delayBeforeSpeech)
      .Field("delayAfterSpeech", &CEO::Stats::delayAfterSpeech)
      .Field("readTimePerCharacter", &CEO::Stats::readTimePerCharacter)
      .Field("readTimeExtra", &CEO::Stats::readTimeExtra);
  engine::RegisterRecord<CEO::TasksSequence>("CEO.TasksSequence").Field("tasks", &CEO::TasksSequence::tasks);
  engine::RegisterComponent<CEO>("CEO")
      .Field("stats", &CEO::stats)
      .Field("tasksSequences", &CEO::tasksSequences)
      .Field("currentTask", &CEO::currentTask)
      .Field("cmVirtualCamera", &CEO::cmVirtualCamera)
      .Field("speechBox", &CEO::speechBox)
      .Field("text", &CEO::text)
      .Field("agent", &CEO::agent)
      .Field("playerAgent", &CEO::playerAgent)
      .Field("currentTasksIndex", &CEO::currentTasksIndex)
      .Field("maxHoldTime", &CEO::maxHoldTime)
      .Op("DoNextTasks", &CEO::DoNextTasks)
      .Op("TapGuide", &CEO::TapGuide)
      .Op("DoTasks", &CEO::DoTasks);
}

}  // namespace game

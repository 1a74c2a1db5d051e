#pragma once
// The tutorial: its stages run one after another through a state machine (one state per stage)
// while a guide arrow points where the current one says, updated every frame. The machine starts
// at the first frame tick, after the save has been loaded, in the saved stage. The current stage's index is
// saved; when the last stage is done the index becomes -1, is saved at once, and the controller's object
// (arrow included) goes away for good.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/fx/guide_arrow_renderer.hpp"
#include "game/core/frame/static_singleton.hpp"
#include "game/core/fsm/finite_state_machine.hpp"
#include "game/core/save/saveable.hpp"

namespace game {

class TutorialStage;

class TutorialController : public Singleton<TutorialController>, public ISaveable {
 public:
  static inline const std::string saveKey = "tutorial";

  std::vector<engine::Ref<TutorialStage>> stages;
  engine::Ref<engine::GuideArrowRenderer> arrowRenderer;
  std::unique_ptr<FiniteStateMachine> fsm;
  // -1 once every stage is done. A tutorial is a handful of stages; an index past this limit
  // is a damaged save or a script's typo, never a stage.
  static constexpr int kMaxStages = 1000;
  int currentStageIndex = 0;

  void OnAllStagesComplete();
  // Ends the tutorial for this run without saving anything: the next run resumes where the last
  // save left it.
  void CompleteAll();
  void SetNewTarget(engine::Vec3 targetPos);

  void Save() override;
  // A saved -1, or an index at or past the last stage (the list was shortened since), counts as
  // complete and removes the tutorial; the stored value is left as it is. A negative index other
  // than -1 starts from the first stage.
  void Load() override;

  void OnCreate() override;
  void OnUpdate() override;

  bool removed() const { return removed_; }
  // Keeps a stage's state alive for as long as the machine may stand in it or move to it.
  void KeepStageState(std::shared_ptr<FsmState> state) { stageStates_.push_back(std::move(state)); }

 private:
  TutorialStage* StageAt(int index) const;
  void StartMachine();
  void FollowCurrentStage();
  void Remove();
  bool removed_ = false;
  std::vector<std::shared_ptr<FsmState>> stageStates_;
};

// Registers TutorialController with the engine; register_guidance_types.cpp calls it.
void RegisterTutorialControllerType();

}  // namespace game

#include "game/guidance/register_guidance_types.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/build/construction.hpp"
#include "game/guidance/achivement_system.hpp"
#include "game/guidance/ceo.hpp"
#include "game/guidance/goal_stage.hpp"
#include "game/guidance/next_step_hint.hpp"
#include "game/guidance/quest.hpp"
#include "game/guidance/quest_display.hpp"
#include "game/guidance/tutorial_controller.hpp"
#include "game/guidance/tutorial_stage.hpp"
#include "game/salon/skami.hpp"

namespace engine {
// Scene data names the goals ("SeatCustomer").
template <>
struct EnumNames<game::GoalStage::Goal> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"PickUpCustomer", "SeatCustomer", "CollectMoney",
                                                "BuildSite"};
    return &names;
  }
};
}  // namespace engine

namespace game {

namespace {
template <class B>
B& StageFields(B& b) {
  b.Field("objectToSpawn", &TutorialStage::objectToSpawn)
      .Field("target", &TutorialStage::target)
      .Field("onStageEnter", &TutorialStage::onStageEnter)
      .Field("stepName", &TutorialStage::stepName)
      .Field("hideWhenDone", &TutorialStage::hideWhenDone)
      .Field("markFollowsArrow", &TutorialStage::markFollowsArrow);
  return b;
}

template <class B>
B& QuestFields(B& b) {
  b.Field("questData", &Quest::questData)
      .Field("completedSteps", &Quest::completedSteps)
      .Op("StartQuest", &Quest::StartQuest)
      .Op("Trigger",
          std::function<void(Quest&, const engine::OpArg&)>([](Quest& q, const engine::OpArg& arg) {
            if (const int* steps = std::get_if<int>(&arg))
              q.Trigger(*steps);
            else
              q.Trigger();
          }));
  return b;
}
}  // namespace

void RegisterGuidanceTypes() {
  using namespace engine;
  RegisterRecord<CEO::Stats>("CEO.Stats")
      .Field("typingSpeed", &CEO::Stats::typingSpeed)
      .Field("delayBeforeSpeech", &CEO::Stats::delayBeforeSpeech)
      .Field("delayAfterSpeech", &CEO::Stats::delayAfterSpeech)
      .Field("readTimePerCharacter", &CEO::Stats::readTimePerCharacter)
      .Field("readTimeExtra", &CEO::Stats::readTimeExtra);
  RegisterRecord<CeoTask>("CeoTask")
      .Field("speech", &CeoTask::speech)
      .Field("destination", &CeoTask::destination)
      .Field("playerFollow", &CeoTask::playerFollow)
      .Field("showDestination", &CeoTask::showDestination)
      .Field("showDuration", &CeoTask::showDuration)
      .Field("finishedSpeech", &CeoTask::finishedSpeech);
  RegisterRecord<CEO::TasksSequence>("CEO.TasksSequence").Field("tasks", &CEO::TasksSequence::tasks);
  RegisterComponent<CEO>("CEO")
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

  RegisterComponent<TutorialController>("TutorialController")
      .Field("stages", &TutorialController::stages)
      .Field("arrowRenderer", &TutorialController::arrowRenderer)
      .Field("currentStageIndex", &TutorialController::currentStageIndex)
      .Range(-1, TutorialController::kMaxStages)
      .Op("CompleteAll", &TutorialController::CompleteAll)
      .Op("OnAllStagesComplete", &TutorialController::OnAllStagesComplete);
  auto example = RegisterComponent<ExampleStage>("ExampleStage");
  StageFields(example);
  auto goal = RegisterComponent<GoalStage>("GoalStage");
  StageFields(goal)
      .Field("goal", &GoalStage::goal)
      .Field("chairs", &GoalStage::chairs)
      .Field("sites", &GoalStage::sites);

  RegisterComponent<NextStepHint>("NextStepHint")
      .Field("rules", &NextStepHint::rules)
      .Field("arrow", &NextStepHint::arrow)
      .Field("lookInterval", &NextStepHint::lookInterval)
      .Min(0.0f);

  RegisterAsset<QuestData>("QuestData")
      .Field("icon", &QuestData::icon)
      .Field("tag", &QuestData::tag)
      .Field("steps", &QuestData::steps)
      .Field("description", &QuestData::description);
  auto money = RegisterComponent<MoneyQuest>("MoneyQuest");
  QuestFields(money);
  auto resource = RegisterComponent<ResourceQuest>("ResourceQuest");
  QuestFields(resource);
  RegisterComponent<QuestDisplay>("QuestDisplay")
      .Field("stepsTxt", &QuestDisplay::stepsTxt)
      .Field("descriptionTxt", &QuestDisplay::descriptionTxt)
      .Field("filler", &QuestDisplay::filler)
      .Field("icon", &QuestDisplay::icon)
      .Field("maxSteps", &QuestDisplay::maxSteps)
      .Op("Show", &QuestDisplay::Show)
      .Op("Hide", &QuestDisplay::Hide);
  RegisterComponent<AchivementSystem>("AchivementSystem")
      .Field("questDisplay", &AchivementSystem::questDisplay)
      .Op("StartQuest", &AchivementSystem::StartQuest);
}

}  // namespace game

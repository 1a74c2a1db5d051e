/*
 * Indexes the child quests by tag, starts them at once or after a delay, and saves which one is
 * current. Indexing happens once, on whichever of OnStart, StartQuest or Load comes first.
 * pending_ links the delayed start to saving: it names the quest that is waiting, and any direct
 * start clears it.
 */
#include "game/guidance/achivement_system.hpp"

#include <vector>

#include "engine/core/field_codec.hpp"
#include "engine/core/game_object.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/guidance/quest.hpp"
#include "game/guidance/quest_display.hpp"

namespace game {

void AchivementSystem::OnStart() { Index(); }

void AchivementSystem::Index() {
  if (indexed_) return;
  indexed_ = true;
  std::vector<Quest*> found;
  gameObject().GetComponentsInChildren<Quest>(found);
  for (Quest* q : found) {
    QuestData* data = q->questData.Get();
    if (!SetupReport::Require(*q, "Quest", "questData", data != nullptr, "it cannot be started")) continue;
    // The first quest of a tag keeps it: a second one is a set-up mistake, named, not a crash.
    if (!questsDict.emplace(data->tag, q).second)
      SetupReport::Problem(
          *q, "Quest", "another quest under '" + gameObject().Path() + "' uses the tag \"" + data->tag + "\"",
          "this one is ignored");
  }
}

void AchivementSystem::StartQuest(const std::string& tag) {
  Index();
  // Cancels a delayed start still waiting, even when the tag turns out to be unknown.
  pending_.clear();
  auto it = questsDict.find(tag);
  if (it == questsDict.end()) return;
  if (Quest* q = it->second.Get()) q->StartQuest();
}

void AchivementSystem::StartQuestSoon(const std::string& tag) {
  pending_ = tag;
  StartRoutine(StartLater(tag));
}

// Takes the tag by value because the routine outlives the call that started it.
engine::Routine AchivementSystem::StartLater(std::string tag) {
  co_await engine::WaitForSeconds{nextQuestDelay};
  // Another start since (the tutorial's next stage) wins.
  if (pending_ == tag) StartQuest(tag);
}

void AchivementSystem::Save() {
  // A waiting quest takes precedence over a running one and is saved with 0 steps, since it has
  // not started yet.
  std::string running = pending_;
  int steps = 0;
  if (running.empty())
    for (const auto& [tag, quest] : questsDict)
      if (const Quest* q = quest.Get(); q && q->running()) {
        running = tag;
        steps = q->completedSteps;
        break;
      }
  // Written even when no quest is running, so an earlier save's quest is not resumed.
  SaveSystemManager::SaveField(questKey, running);
  SaveSystemManager::SaveField(stepsKey, steps);
}

void AchivementSystem::Load() {
  // The lookup below needs the index, and Load may come before OnStart.
  Index();
  const std::string running = SaveSystemManager::LoadField(questKey, std::string());
  auto it = questsDict.find(running);
  // A saved tag that no quest uses any more resumes nothing.
  if (it == questsDict.end()) return;
  if (Quest* q = it->second.Get()) q->Resume(SaveSystemManager::LoadField(stepsKey, 0));
}

void RegisterAchivementSystemType() {
  engine::RegisterComponent<AchivementSystem>("AchivementSystem")
      .Field("questDisplay", &AchivementSystem::questDisplay)
      .Field("nextQuestDelay", &AchivementSystem::nextQuestDelay)
      .Min(0.0)
      .Op("StartQuest", &AchivementSystem::StartQuest);
}

}  // namespace game

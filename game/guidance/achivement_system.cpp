#include "game/guidance/achivement_system.hpp"

#include <vector>

#include "engine/core/field_codec.hpp"
#include "engine/core/game_object.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/guidance/quest.hpp"
#include "game/guidance/quest_display.hpp"

namespace game {

void AchivementSystem::OnStart() {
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
  auto it = questsDict.find(tag);
  if (it == questsDict.end()) return;
  if (Quest* q = it->second.Get()) q->StartQuest();
}

void RegisterAchivementSystemType() {
  engine::RegisterComponent<AchivementSystem>("AchivementSystem")
      .Field("questDisplay", &AchivementSystem::questDisplay)
      .Op("StartQuest", &AchivementSystem::StartQuest);
}

}  // namespace game

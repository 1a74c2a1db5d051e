#include "game/guidance/achivement_system.hpp"
#include "engine/core/log.hpp"

#include <vector>

#include "engine/core/game_object.hpp"
#include "game/guidance/quest.hpp"

namespace game {

void AchivementSystem::OnStart() {
  std::vector<Quest*> found;
  gameObject().GetComponentsInChildren<Quest>(found);
  for (Quest* q : found) {
    QuestData* data = q->questData.Get();
    if (!data) {
      engine::LogError("quest on '{}' has no questData; it cannot be started", q->gameObject().name);
      continue;
    }
    // The first quest of a tag keeps it: a second one is a set-up mistake, named, not a crash.
    if (!questsDict.emplace(data->tag, q).second)
      engine::LogError("two quests under '{}' use the tag \"{}\"; '{}' is ignored", gameObject().name,
                       data->tag, q->gameObject().name);
  }
}

void AchivementSystem::StartQuest(const std::string& tag) {
  auto it = questsDict.find(tag);
  if (it == questsDict.end()) return;
  if (Quest* q = it->second.Get()) q->StartQuest();
}

}  // namespace game

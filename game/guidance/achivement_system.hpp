#pragma once
// The quest registry: finds the quests under its object at start and starts them by tag.
#include <map>
#include <string>

#include "engine/core/object.hpp"
#include "game/core/frame/static_singleton.hpp"

namespace game {

class Quest;
class QuestDisplay;

class AchivementSystem : public Singleton<AchivementSystem> {
 public:
  engine::Ref<QuestDisplay> questDisplay;
  std::map<std::string, engine::Ref<Quest>> questsDict;

  // Unknown tags do nothing.
  void StartQuest(const std::string& tag);

  void OnStart() override;
};

// Registers AchivementSystem with the engine; register_guidance_types.cpp calls it.
void RegisterAchivementSystemType();

}  // namespace game

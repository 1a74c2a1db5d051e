#pragma once
// The quest registry: finds the quests under its object at start and starts them by tag. A quest
// done starts its data's `next` a moment later (the panel hides first), and the quest running
// is saved with its count, so a restart after the tutorial still shows the goal it was at.
#include <map>
#include <string>

#include "engine/core/object.hpp"
#include "engine/routine/routine.hpp"
#include "game/core/frame/static_singleton.hpp"
#include "game/core/save/saveable.hpp"

namespace game {

class Quest;
class QuestDisplay;

class AchivementSystem : public Singleton<AchivementSystem>, public ISaveable {
 public:
  engine::Ref<QuestDisplay> questDisplay;
  std::map<std::string, engine::Ref<Quest>> questsDict;
  float nextQuestDelay = 2.0f;  // seconds between a quest's end and its next one's start

  // Unknown tags do nothing.
  void StartQuest(const std::string& tag);
  void StartQuestSoon(const std::string& tag);

  void Save() override;
  void Load() override;
  void OnStart() override;

  static inline const std::string questKey = "quest";
  static inline const std::string stepsKey = "questSteps";

 private:
  void Index();
  engine::Routine StartLater(std::string tag);
  bool indexed_ = false;
  std::string pending_;  // started soon: saved as the running one meanwhile
};

// Registers AchivementSystem with the engine; register_guidance_types.cpp calls it.
void RegisterAchivementSystemType();

}  // namespace game

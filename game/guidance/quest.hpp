#pragma once
// A short goal with a counter. StartQuest resets it, hooks it to the event it counts and shows
// the shared panel; reaching the goal hides the panel (when it still shows this quest) and
// unhooks it. A running quest started again only starts counting from 0: it stays hooked once.
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "game/guidance/quest_data.hpp"

namespace game {

class QuestDisplay;

class Quest : public engine::Component {
 public:
  engine::Ref<QuestData> questData;
  int completedSteps = 0;

  void StartQuest();
  void Trigger();
  void Trigger(int steps);

  bool running() const { return running_; }
  // Running again with the count it had (a restart), without counting from 0.
  void Resume(int steps);

  virtual void OnComplete() = 0;
  virtual void RegisterTriggerAction() = 0;
  virtual void RemoveTriggerAction() = 0;

 private:
  void Complete();
  QuestDisplay* Display() const;
  bool running_ = false;
};

// Each unit of income is one step; spending counts nothing.
class MoneyQuest : public Quest {
 public:
  void OnComplete() override {}
  void RegisterTriggerAction() override;
  void RemoveTriggerAction() override;
  void OnMoneyChanged(int amount);

 private:
  engine::SubscriptionId subscription_ = 0;
};

// Each pick-up into any stack is one step.
class ResourceQuest : public Quest {
 public:
  void OnComplete() override {}
  void RegisterTriggerAction() override;
  void RemoveTriggerAction() override;
  void OnResourcePickup();

 private:
  engine::SubscriptionId subscription_ = 0;
};

// Registers the QuestData asset and the quests with the engine; register_guidance_types.cpp calls it.
void RegisterQuestTypes();

}  // namespace game

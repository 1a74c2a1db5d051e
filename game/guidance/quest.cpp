/*
 * Runs counted goals from start to completion. StartQuest zeroes the count and hooks the quest to
 * its event through the subclass; each event comes back through Trigger, which updates the shared
 * panel and calls Complete once the goal is reached. Complete unhooks the quest and asks the
 * achievement system for the next one, if the data names one. running_ guards both ends: it keeps
 * a quest hooked once and makes Trigger ignore calls outside a run.
 */
#include "game/guidance/quest.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/field_codec.hpp"
#include "game/carry/stacker.hpp"
#include "game/guidance/achivement_system.hpp"
#include "game/guidance/quest_display.hpp"
#include "game/money/resource_manager.hpp"

namespace game {

QuestDisplay* Quest::Display() const {
  AchivementSystem* system = AchivementSystem::Instance();
  return system ? system->questDisplay.Get() : nullptr;
}

void Quest::StartQuest() {
  QuestData* data = questData.Get();
  if (!data) return;
  completedSteps = 0;
  // Hooking again would overwrite the stored subscription id, leaving the first subscription with
  // no way to end it and each event counted twice.
  if (!running_) RegisterTriggerAction();
  running_ = true;
  if (QuestDisplay* d = Display()) {
    d->SetUp(*data, completedSteps);
    d->Show();
  }
}

void Quest::Resume(int steps) {
  StartQuest();
  // StartQuest has just set the count to 0, so the saved count goes in as one step of that size. A
  // count already at the goal completes the quest at once.
  if (steps > 0) Trigger(steps);
}

void Quest::Trigger() { Trigger(1); }

void Quest::Trigger(int steps) {
  // A quest that is not running has nothing to count (a designer call after it completed).
  QuestData* data = questData.Get();
  if (!running_ || !data) return;
  // Wide, then held to the int range: a goal near the top of it meets incomes that would
  // overflow the count.
  const int64_t sum = static_cast<int64_t>(completedSteps) + steps;
  completedSteps = static_cast<int>(
      std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  if (QuestDisplay* d = Display()) {
    // Two quests share the panel: the one that changed takes it over whole, so its count never
    // shows under the other's description and goal.
    if (d->shownQuest() == data) {
      d->UpdateUI(completedSteps);
    } else {
      d->SetUp(*data, completedSteps);
      d->Show();
    }
  }
  if (completedSteps >= data->steps) Complete();
}

void Quest::Complete() {
  // Cleared first, so a Trigger call made from the steps below returns at once and cannot complete
  // the quest a second time.
  running_ = false;
  // The panel may have been taken over by another running quest, which must keep it.
  if (QuestDisplay* d = Display(); d && d->shownQuest() == questData.Get()) d->Hide();
  RemoveTriggerAction();
  OnComplete();
  if (AchivementSystem* system = AchivementSystem::Instance(); system && !questData->next.empty())
    system->StartQuestSoon(questData->next);
}

void MoneyQuest::RegisterTriggerAction() {
  subscription_ =
      ResourceManager::onMoneyChanged.Subscribe(*this, [this](int amount) { OnMoneyChanged(amount); });
}

void MoneyQuest::RemoveTriggerAction() {
  ResourceManager::onMoneyChanged.Unsubscribe(subscription_);
  subscription_ = 0;
}

void MoneyQuest::OnMoneyChanged(int amount) {
  // Spending arrives as a negative amount and would otherwise lower the count.
  if (amount > 0) Trigger(amount);
}

void ResourceQuest::RegisterTriggerAction() {
  subscription_ = Stacker::OnPikcupAction.Subscribe(*this, [this](Pickupable&) { OnResourcePickup(); });
}

void ResourceQuest::RemoveTriggerAction() {
  Stacker::OnPikcupAction.Unsubscribe(subscription_);
  subscription_ = 0;
}

void ResourceQuest::OnResourcePickup() { Trigger(); }

namespace {

template <class B>
B& QuestFields(B& b) {
  b.Field("questData", &Quest::questData)
      .Field("completedSteps", &Quest::completedSteps)
      .Op("StartQuest", &Quest::StartQuest)
      .Op("Trigger",
          std::function<void(Quest&, const engine::OpArg&)>([](Quest& q, const engine::OpArg& arg) {
            // A call that carries an int adds that many steps; with any other argument, or none,
            // it counts as one.
            if (const int* steps = std::get_if<int>(&arg))
              q.Trigger(*steps);
            else
              q.Trigger();
          }));
  return b;
}

}  // namespace

void RegisterQuestTypes() {
  engine::RegisterAsset<QuestData>("QuestData")
      .Field("icon", &QuestData::icon)
      .Field("tag", &QuestData::tag)
      .Field("steps", &QuestData::steps)
      .Field("description", &QuestData::description)
      .Field("next", &QuestData::next);
  auto money = engine::RegisterComponent<MoneyQuest>("MoneyQuest");
  QuestFields(money);
  auto resource = engine::RegisterComponent<ResourceQuest>("ResourceQuest");
  QuestFields(resource);
}

}  // namespace game

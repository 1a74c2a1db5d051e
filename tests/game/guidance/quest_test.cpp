// Quests under one registry sharing one panel; incomes go through the balance, pick-ups through
// the stackers' class-wide event.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "engine/tween/tween_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/carry/pickupable.hpp"
#include "game/carry/stacker.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/guidance/achivement_system.hpp"
#include "game/guidance/quest.hpp"
#include "game/guidance/quest_display.hpp"
#include "game/money/resource_manager.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::GameObject;

// Each test drives quests through the two events they listen to, money changes and pick-ups, and
// reads the result from the shared panel, the quests' counts and the number of event handlers. The
// fixture builds a balance, a hidden panel and a registry holding a money quest and a pick-up
// quest. Tests start a quest by its tag, raise events with UpdateMoney or PickUp, then check the
// text, the visibility and whether the quest still runs. Both events are class-wide, so a handler
// left behind shows up in their counts.
class QuestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw = std::make_unique<testing_support::TestWorld>();
    engine::World& w = tw->world();
    GameObject& bank = w.CreateObject("Bank");
    // Switched off while it is set up, so overrideStats is already in place when the object
    // becomes active.
    bank.SetActive(false);
    money = &bank.AddComponent<game::ResourceManager>();
    money->overrideStats = true;
    bank.SetActive(true);

    GameObject& panel = w.CreateObject("QuestPanel");
    display = &panel.AddComponent<game::QuestDisplay>();
    display->stepsTxt = &w.CreateObject("Steps", &panel.transform()).AddComponent<engine::Text>();
    display->descriptionTxt = &w.CreateObject("Description", &panel.transform()).AddComponent<engine::Text>();
    display->filler = &w.CreateObject("Filler", &panel.transform()).AddComponent<engine::Image>();
    display->icon = &w.CreateObject("Icon", &panel.transform()).AddComponent<engine::Image>();
    // Hidden from the start, so a test that finds the panel shown knows a quest brought it up.
    panel.SetActive(false);

    GameObject& quests = w.CreateObject("Quests");
    // The registry and its quests stay inactive until the panel, the tags and the quest data are
    // all assigned.
    quests.SetActive(false);
    system = &quests.AddComponent<game::AchivementSystem>();
    system->questDisplay = display;
    earn = &AddQuest<game::MoneyQuest>(quests, "earn", 100, "Earn 100");
    carry = &AddQuest<game::ResourceQuest>(quests, "carry", 3, "Carry 3");
    quests.SetActive(true);
    item = &w.CreateObject("Item").AddComponent<game::Pickupable>();
    tw->Step();
  }

  // Builds the quest's data in code and adds the quest as a child of parent. The quest gets only a
  // raw pointer; assets keeps the ownership.
  template <class Q>
  Q& AddQuest(GameObject& parent, const char* tag, int steps, const char* description) {
    auto data = std::make_unique<game::QuestData>();
    data->tag = tag;
    data->steps = steps;
    data->description = description;
    data->icon = std::string("icon-") + tag;
    GameObject& o = tw->world().CreateObject(tag, &parent.transform());
    Q& q = o.AddComponent<Q>();
    q.questData = data.get();
    assets.push_back(std::move(data));
    return q;
  }
  std::string Steps() const { return display->stepsTxt->text; }
  bool PanelShown() const { return display->gameObject().activeSelf(); }
  // Raises the class-wide event directly, so no stacker has to exist or carry anything.
  void PickUp() { game::Stacker::OnPikcupAction.Invoke(*item); }
  size_t ResourceHooks() const { return game::Stacker::OnPikcupAction.handlerCount(); }
  size_t MoneyHooks() const { return game::ResourceManager::onMoneyChanged.handlerCount(); }

  // Declared before tw, so it is destroyed after the world whose quests point into it. The order
  // is that of the AddQuest calls: 0 is "earn", 1 is "carry".
  std::vector<std::unique_ptr<game::QuestData>> assets;
  std::unique_ptr<testing_support::TestWorld> tw;
  game::ResourceManager* money = nullptr;
  game::QuestDisplay* display = nullptr;
  game::AchivementSystem* system = nullptr;
  game::MoneyQuest* earn = nullptr;
  game::ResourceQuest* carry = nullptr;
  game::Pickupable* item = nullptr;
};

TEST_F(QuestTest, IncomeOfThirtyThirtyAndFiftyCompletesAHundredAndSpendingCountsNothing) {
  system->StartQuest("earn");
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(Steps(), "0/100");
  EXPECT_EQ(display->descriptionTxt->text, "Earn 100");
  EXPECT_EQ(display->icon->sprite, "icon-earn");
  struct Change {
    int amount;
    const char* shown;
    float fill;
  };
  // The spending of 40 leaves the count at 30. The last income passes the goal: the text keeps the
  // full 110/100 while the bar stops at 1.
  const Change changes[] = {
      {30, "30/100", 0.3f}, {-40, "30/100", 0.3f}, {30, "60/100", 0.6f}, {50, "110/100", 1.0f}};
  for (const Change& c : changes) {
    money->UpdateMoney(c.amount);
    tw->Advance(0.3);  // the bar's tween is done
    EXPECT_EQ(Steps(), c.shown) << "after " << c.amount;
    EXPECT_NEAR(display->filler->fillAmount(), c.fill, 1e-4f) << "after " << c.amount;
  }
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(earn->running());
  EXPECT_EQ(earn->completedSteps, 110);
}

TEST_F(QuestTest, ACompletedQuestIsDeafAndUnknownTagsDoNothing) {
  system->StartQuest("nobody");
  EXPECT_FALSE(PanelShown());
  system->StartQuest("carry");
  // The third pick-up reaches the goal of 3. The one after it, and the direct Trigger(5), must
  // leave the count there.
  for (int i = 0; i < 3; ++i) PickUp();
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(carry->completedSteps, 3);
  PickUp();
  carry->Trigger(5);  // a designer call after the end
  EXPECT_EQ(carry->completedSteps, 3);
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(game::Stacker::OnPikcupAction.handlerCount(), 0u);
}

TEST_F(QuestTest, ARestartResetsTheCountAndStillCountsEachEventOnce) {
  system->StartQuest("carry");
  PickUp();
  // Started again while still running with one step done. A second handler would make the next
  // pick-up count as 2.
  system->StartQuest("carry");
  EXPECT_EQ(Steps(), "0/3");
  PickUp();
  EXPECT_EQ(carry->completedSteps, 1) << "one subscription, one step";
  EXPECT_EQ(Steps(), "1/3");
  PickUp();
  PickUp();
  EXPECT_FALSE(carry->running());
  EXPECT_EQ(game::Stacker::OnPikcupAction.handlerCount(), 0u);
}

// Goals go on after the tutorial's: a quest done starts its next one a moment later, and the
// quest running is saved with its count (or the next one while it waits to start).
TEST_F(QuestTest, AQuestDoneStartsItsNextOneSoonAndTheRunningOneIsSavedWithItsCount) {
  // Chains the money quest to the pick-up quest by tag; the pick-up quest has no next one.
  assets[0]->next = "carry";
  system->StartQuest("earn");
  money->UpdateMoney(100);
  EXPECT_FALSE(earn->running());
  EXPECT_FALSE(carry->running()) << "the panel hides before the next goal shows";
  // Neither quest runs at this moment, so what gets saved is the tag of the one waiting to start.
  system->Save();
  EXPECT_EQ(game::SaveSystemManager::LoadField(game::AchivementSystem::questKey, std::string()), "carry");
  tw->Advance(system->nextQuestDelay + 0.1);
  ASSERT_TRUE(carry->running());
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(Steps(), "0/3");
  PickUp();
  PickUp();
  // Saved at 2 of 3. The pick-up that follows completes the quest but is not in the save, so
  // loading brings back 2/3 and a single pick-up ends it again.
  system->Save();
  PickUp();
  EXPECT_FALSE(carry->running()) << "the last quest of the chain ends it";
  tw->Advance(system->nextQuestDelay + 0.1);
  EXPECT_FALSE(PanelShown());

  // A restart takes up the saved quest where it was.
  system->Load();
  EXPECT_TRUE(carry->running());
  EXPECT_EQ(carry->completedSteps, 2);
  EXPECT_EQ(Steps(), "2/3");
  PickUp();
  EXPECT_FALSE(carry->running());
}

TEST_F(QuestTest, AQuestEndingHidesThePanelOnlyWhileItShowsThatQuest) {
  // Both quests run at once; starting the second does not stop the first.
  system->StartQuest("carry");
  system->StartQuest("earn");  // the panel now shows the money quest
  money->UpdateMoney(10);
  ASSERT_EQ(Steps(), "10/100");
  for (int i = 0; i < 3; ++i) PickUp();  // the pick-ups take the panel over, then end there
  EXPECT_FALSE(carry->running());
  EXPECT_FALSE(PanelShown());
  // The money quest kept its 10 while the panel was hidden, so this income brings it to 30.
  money->UpdateMoney(20);
  EXPECT_TRUE(PanelShown()) << "the running quest shows itself again";
  EXPECT_EQ(Steps(), "30/100");
  EXPECT_EQ(display->descriptionTxt->text, "Earn 100");
}

TEST_F(QuestTest, ProgressIsAFractionAndAGoalOfNoStepsIsFull) {
  struct Case {
    int done, needed;
    float expected;
  };
  // The fraction is not cut at 1 (120 of 100 gives 1.2), and a goal of zero or less counts as full
  // instead of being divided by.
  const Case cases[] = {{1, 3, 1.0f / 3.0f}, {0, 100, 0}, {120, 100, 1.2f}, {0, 0, 1}, {5, -2, 1}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(game::QuestDisplay::Progress(c.done, c.needed), c.expected) << c.done << "/" << c.needed;
}

// A designer reward that starts a quest again from its own completion (or starts the next one):
// the new run starts from 0 with the panel shown, is hooked once, and the income that completed
// the old run does not count for the new one.
class RestartingQuest : public game::MoneyQuest {
 public:
  game::Quest* next = nullptr;  // none: itself
  int completions = 0;
  void OnComplete() override {
    ++completions;
    (next ? next : this)->StartQuest();
  }
};

TEST_F(QuestTest, AQuestStartedFromItsOwnCompletionStartsCleanlyOnce) {
  GameObject& o = tw->world().CreateObject("Again", &system->gameObject().transform());
  auto& again = o.AddComponent<RestartingQuest>();
  // Shares the data of "earn", so its goal is 100 as well.
  again.questData = earn->questData;
  struct Case {
    const char* label;
    game::Quest* next;
    game::Quest* runningAfter;
  };
  const Case cases[] = {{"restarts itself", nullptr, &again}, {"starts the pick-up quest", carry, carry}};
  for (const Case& c : cases) {
    again.next = c.next;
    again.completions = 0;
    // In the second case the quest is still running from its last restart, so the single hook
    // expected below also covers starting it over.
    again.StartQuest();
    // 150 is past the goal of 100, yet the new run must begin at 0: neither the whole income nor
    // the 50 left over carries on.
    money->UpdateMoney(150);
    EXPECT_EQ(again.completions, 1) << c.label;
    EXPECT_TRUE(c.runningAfter->running()) << c.label;
    EXPECT_EQ(c.runningAfter->completedSteps, 0) << c.label;
    EXPECT_TRUE(PanelShown()) << c.label;
    EXPECT_EQ(Steps(), c.next ? "0/3" : "0/100") << c.label;
    // Summed over both events because the one hook sits on money when the quest restarts itself
    // and on pick-ups when it starts the other.
    const size_t hooks = ResourceHooks() + MoneyHooks();
    EXPECT_EQ(hooks, 1u) << c.label;
    if (c.next) {
      for (int i = 0; i < 3; ++i) PickUp();
      EXPECT_FALSE(carry->running());
    } else {
      money->UpdateMoney(30);
      EXPECT_EQ(again.completedSteps, 30) << c.label << ": counted once";
      // 30 and 70 make exactly 100, which completes the second run.
      money->UpdateMoney(70);
      EXPECT_EQ(again.completions, 2) << c.label;
      again.next = carry;  // let the chain end somewhere
      carry->StartQuest();
      for (int i = 0; i < 3; ++i) PickUp();
      again.next = nullptr;
    }
  }
}

// Steps add up without overflowing, however large the goal and the incomes.
TEST_F(QuestTest, HugeIncomesStopAtTheLargestCount) {
  assets.front()->steps = INT_MAX;
  system->StartQuest("earn");
  money->UpdateMoney(INT_MAX - 10);
  money->UpdateMoney(-5);
  EXPECT_TRUE(earn->running());
  // The count stands at INT_MAX - 10, as the spending did not lower it. Adding 1000 would overflow
  // an int, so it stops at INT_MAX, which is also the goal.
  money->UpdateMoney(1000);
  EXPECT_EQ(earn->completedSteps, INT_MAX);
  EXPECT_FALSE(earn->running());
}

}  // namespace

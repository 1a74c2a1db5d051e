// Script steps that give the shipped salon's fields values at the edges of their range: a value
// no field of that kind can mean is refused with the field named, and operations that add to a
// count or an amount stop at its end instead of overflowing (the sanitizer pass turns an overflow
// into an abort).
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "engine/script/script.hpp"
#include "engine/script/script_runner.hpp"
#include "game/build/upgrade_building.hpp"
#include "game/build/upgrade_button.hpp"
#include "game/carry/stacker.hpp"
#include "game/core/data/stats_records.hpp"
#include "game/money/resource_manager.hpp"
#include "game/salon/anim_event.hpp"
#include "tests/e2e/salon/shipped_salon.hpp"
#include "tests/support/returning_player.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

// The runner comes first, as in the app: its steps are read in the frame they run.
class ScriptEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    runner = &tw->Service<ScriptRunner>();
    if (!NewGame()) testing_support::MarkTutorialDone(tw.store());
    tw.LoadScene(e2e::ReadSalon());
    tw.Step(2);
  }
  // Plays the steps (all at time 0) and gives the runner's error, empty when every step ran.
  std::string Play(const std::string& steps) {
    Script script;
    std::string error;
    EXPECT_TRUE(ParseScript(steps, "edges.json", script, &error)) << error;
    runner->SetScript(std::move(script));
    tw.Step(3);
    return runner->lastError();
  }
  // A new game keeps the tutorial in the scene; a returning player's has removed itself.
  virtual bool NewGame() const { return false; }
  template <class T>
  T* Find(const std::string& path) {
    GameObject* go = tw->Find(path);
    return go ? go->GetComponent<T>() : nullptr;
  }

  testing_support::TestWorld tw;
  ScriptRunner* runner = nullptr;
};

struct Refusal {
  const char* target;
  const char* value;
  const char* field;  // the message names it
  bool newGame = false;
};
// Cases print as what they set, so test names stay the same from build to build.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.target << " = " << r.value; }

class ScriptEdgesRefused : public ScriptEdges, public ::testing::WithParamInterface<Refusal> {
 protected:
  bool NewGame() const override { return GetParam().newGame; }
};

TEST_P(ScriptEdgesRefused, AValueOutOfTheFieldsSenseIsRefusedWithTheFieldNamed) {
  const Refusal& r = GetParam();
  const std::string error =
      Play(std::string(R"([{"at": 0, "set": ")") + r.target + R"(", "value": )" + r.value + "}]");
  EXPECT_NE(error.find("edges.json"), std::string::npos) << error;
  EXPECT_NE(error.find(r.field), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ScriptEdgesRefused,
    ::testing::Values(
        Refusal{"Player/Stacks/AiStack:Stacker.stats.sizeX", "2147483647", "sizeX"},
        Refusal{"Player/Stacks/AiStack:Stacker.stats.sizeZ", "0", "sizeZ"},
        Refusal{"Player/Stacks/ItemStack:DelayedStacker.stats.maxHeight", "2147483647", "maxHeight"},
        Refusal{"Player/Stacks/AiStack:Stacker.stats.maxHeight", "-1", "maxHeight"},
        Refusal{"Salon/WashChair/Worker:AnimEvent.stats.moneyPerPay", "-40", "moneyPerPay"},
        Refusal{"Salon/WashChair/Worker:AnimEvent.stats.meshPerPay", "2147483647", "meshPerPay"},
        Refusal{"Salon/Reception:Cashier.customersServed", "-1", "customersServed"},
        Refusal{"Salon/Exchange:ExchangeBuilding.stats.moneyPerTransfer", "-5", "moneyPerTransfer"},
        Refusal{"Tutorial:TutorialController.currentStageIndex", "2147483647", "currentStageIndex", true},
        Refusal{"Tutorial:TutorialController.currentStageIndex", "-2", "currentStageIndex", true}),
    [](const auto& info) {
      std::string name = std::string(info.param.field) + (info.param.value[0] == '-' ? "Negative" : "Large");
      return name + std::to_string(info.index);
    });

TEST_F(ScriptEdges, AddingLayersToAStackStopsAtItsLimitBothWays) {
  auto* stack = Find<game::Stacker>("Player/Stacks/AiStack");
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(
      Play(
          R"([{"at": 0, "invoke": "Player/Stacks/AiStack:Stacker", "call": "AddMaxHeight", "arg": 2147483647},
                     {"at": 0, "invoke": "Player/Stacks/AiStack:Stacker", "call": "AddMaxHeight", "arg": 2147483647}])"),
      "");
  EXPECT_EQ(stack->stats.maxHeight, game::StackerStats::kMaxHeightLimit);
  EXPECT_GT(stack->Capacity(), 0);
  ASSERT_EQ(
      Play(
          R"([{"at": 0, "invoke": "Player/Stacks/AiStack:Stacker", "call": "AddMaxHeight", "arg": -2147483647}])"),
      "");
  EXPECT_EQ(stack->stats.maxHeight, 0) << "no negative height";
  EXPECT_EQ(stack->Capacity(), 0);
}

TEST_F(ScriptEdges, RaisingAPayStopsAtTheLargestAmount) {
  auto* pay = Find<game::AnimEvent>("Salon/WashChair/Worker");
  ASSERT_NE(pay, nullptr);
  ASSERT_EQ(
      Play(
          R"([{"at": 0, "invoke": "Salon/WashChair/Worker:AnimEvent", "call": "AddMoneyPerPay", "arg": 2147483647}])"),
      "");
  EXPECT_EQ(pay->stats.moneyPerPay, INT_MAX);
  ASSERT_EQ(
      Play(
          R"([{"at": 0, "invoke": "Salon/WashChair/Worker:AnimEvent", "call": "AddMoneyPerPay", "arg": 1}])"),
      "");
  EXPECT_EQ(pay->stats.moneyPerPay, INT_MAX) << "stays at the top";
  ASSERT_EQ(
      Play(
          R"([{"at": 0, "invoke": "Salon/WashChair/Worker:AnimEvent", "call": "AddMoneyPerPay", "arg": -2147483647},
                     {"at": 0, "invoke": "Salon/WashChair/Worker:AnimEvent", "call": "AddMoneyPerPay", "arg": -2147483647}])"),
      "");
  EXPECT_EQ(pay->stats.moneyPerPay, 0) << "a pay never turns into a charge";
}

// The office's buttons were made for the list the scene loaded; a script that replaces the list
// leaves them over the new one, never over the freed old one.
TEST_F(ScriptEdges, ReplacingTheUpgradeListLeavesTheButtonsOnTheNewList) {
  auto* office = Find<game::UpgradeBuilding>("Yard/UpgradeOffice");
  auto* bank = Find<game::ResourceManager>("Managers/ResourceManager");
  auto* button = Find<game::UpgradeButton>("UpgradeCanvas/Vertical/Shown/List/Speed");
  ASSERT_TRUE(office && bank && button);
  bank->UpdateMoney(1000);
  ASSERT_EQ(Play(R"([{"at": 0, "set": "Yard/UpgradeOffice:UpgradeBuilding.upgrades", "value": [
                       {"upgradeName": "Cheap", "icon": "rounded",
                        "priceValues": [{"price": 5, "value": 1}, {"price": 7, "value": 1}]}]}])"),
            "");
  ASSERT_EQ(office->upgrades.size(), 1u);
  ASSERT_EQ(button->upgrade(), &office->upgrades[0]);
  button->OnButtonCliecked();
  EXPECT_EQ(office->upgrades[0].levelIndex, 1) << "bought on the list the office holds now";
  EXPECT_EQ(bank->stats.money, 1000 - 5);
  // A list shorter than the buttons: the buttons past it do nothing.
  auto* stack = Find<game::UpgradeButton>("UpgradeCanvas/Vertical/Shown/List/Stack");
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->upgrade(), nullptr);
  stack->OnButtonCliecked();
  EXPECT_EQ(bank->stats.money, 1000 - 5);
}

}  // namespace

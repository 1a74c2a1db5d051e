// The analytics wrapper against recording services attached to the test world.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

#include "engine/analytics/analytics_service.hpp"
#include "engine/analytics/recording_analytics.hpp"
#include "engine/core/registry.hpp"
#include "game/analytics/tovin_events_manager.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "tests/support/test_world.hpp"

namespace {

using Json = nlohmann::json;
using M = game::TovinEventsManager;
using Cat = M::EventCategories;
using engine::AnalyticsCall;

// Gives each test its own world with two recorders standing in for the analytics services and one
// manager created on top of them. Tests call the manager or move the world's time, then compare
// what the recorders hold.
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw = std::make_unique<testing_support::TestWorld>();
    // Attached before the manager is added, because the manager reports Initialize as it is
    // created and that call must find a recorder.
    tw->world().Service<engine::AnalyticsService>().Attach(&game, &publisher);
    manager = &tw->world().CreateObject("Analytics").AddComponent<M>();
  }
  void TearDown() override { tw.reset(); }
  std::vector<std::string> DesignNames() const {
    std::vector<std::string> out;
    // Keeps the first argument only, so the value sent with a custom event does not show here, and
    // other calls such as Initialize are skipped.
    for (const AnalyticsCall& c : game.calls)
      if (c.call == "NewDesignEvent") out.push_back(c.args[0].get<std::string>());
    return out;
  }
  void Clear() {
    game.calls.clear();
    publisher.calls.clear();
    order.clear();
  }

  std::vector<std::string> order;
  // Declared before the world, so they are destroyed after it: the service is handed their plain
  // addresses.
  engine::RecordingAnalytics game, publisher;
  std::unique_ptr<testing_support::TestWorld> tw;
  // Owned by the world, so it dangles once TearDown resets it.
  M* manager = nullptr;
};

TEST_F(AnalyticsTest, StartReportsGameplayAndThenEveryRealMinuteOnce) {
  // Initialize arrives without a step; GameplayStarted needs the first one.
  ASSERT_EQ(game.calls.size(), 1u);
  EXPECT_EQ(game.calls[0].call, "Initialize") << "at creation";
  EXPECT_TRUE(manager->gameObject().surviveSceneLoads);
  tw->Step();
  EXPECT_EQ(publisher.calls, (std::vector<AnalyticsCall>{{"publisher", "GameplayStarted", Json::array()}}));
  EXPECT_EQ(DesignNames(), (std::vector<std::string>{"GameplayStarted"}));
  manager->StartPlayTimeForAnalytics();  // a second start adds no routine
  manager->StartPlayTimeForAnalytics();
  // 59.9 s stays short of the first minute and 0.2 s more crosses it. The next 60 s reach the
  // second, and the paused 60 s the third. A second routine would show up as repeated names.
  tw->Advance(59.9);
  EXPECT_EQ(DesignNames().size(), 1u);
  tw->Advance(0.2);
  tw->Advance(60);
  // Play time is real time: a paused game still counts.
  tw->world().time.timeScale = 0;
  tw->Advance(60);
  EXPECT_EQ(DesignNames(), (std::vector<std::string>{"GameplayStarted", "PlayTimeReached: 1",
                                                     "PlayTimeReached: 2", "PlayTimeReached: 3"}));
}

// Each operation and what it sends to each service, in the order the services hear them.
TEST_F(AnalyticsTest, EachOperationSendsItsEventsToBothServices) {
  // Lets the manager start now, so its opening events are dropped by the first Clear and not
  // counted against a case.
  tw->Step();
  // The two lists are the expected calls; inside the loop the plain names game and publisher still
  // mean the fixture's recorders.
  struct Case {
    const char* label;
    std::function<void()> call;
    std::vector<AnalyticsCall> game;
    std::vector<AnalyticsCall> publisher;
  };
  // The design event carries the float as given, while the publisher gets a whole number cut
  // toward zero: 2.9 becomes 2 and -2.9 becomes -2, not -3. An event without a value sends no
  // number to the first and 0 to the second. Progression leaves its text out and never reaches the
  // publisher.
  const std::vector<Case> cases{
      {"tutorial step started",
       [&] { manager->CallTutorialStepStarted(2, "Chair"); },
       {{"gameAnalytics", "NewDesignEvent", Json::array({"Tutorial: Chair"})}},
       {{"publisher", "TutorialStepStarted", Json::array({2})}}},
      {"tutorial step completed, the same design name",
       [&] { manager->CallTutorialStepCompleted("Chair"); },
       {{"gameAnalytics", "NewDesignEvent", Json::array({"Tutorial: Chair"})}},
       {{"publisher", "TutorialStepCompleted", Json::array()}}},
      {"progression",
       [&] { manager->CallProgressionEvent("unused", 4); },
       {{"gameAnalytics", "NewDesignEvent", Json::array({"LevelReached: 4"})}},
       {}},
      {"custom with value, Other",
       [&] { manager->CustomEvent(2.9f, "Bonus", Cat::Other); },
       {{"gameAnalytics", "NewDesignEvent", Json::array({"Other: Bonus", 2.9f})}},
       {{"publisher", "TrackProgressionEvent", Json::array({"Start", "Other: Bonus", 2})}}},
      {"custom with value, none",
       [&] { manager->CustomEvent(-2.9f, "Bonus", Cat::none); },
       {{"gameAnalytics", "NewDesignEvent", Json::array({"Bonus", -2.9f})}},
       {{"publisher", "TrackProgressionEvent", Json::array({"Start", "Bonus", -2})}}},
      {"custom without value, Tutorial",
       [&] { manager->CustomEvent("Intro", Cat::Tutorial); },
       {{"gameAnalytics", "NewDesignEvent", Json::array({"Tutorial: Intro"})}},
       {{"publisher", "TrackProgressionEvent", Json::array({"Start", "Tutorial: Intro", 0})}}},
      {"custom with NaN",
       [&] { manager->CustomEvent(std::nanf(""), "Odd", Cat::Other); },
       {{"gameAnalytics", "NewDesignEvent", Json::array({"Other: Odd", std::nanf("")})}},
       {{"publisher", "TrackProgressionEvent", Json::array({"Start", "Other: Odd", 0})}}},
  };
  for (const Case& c : cases) {
    Clear();
    c.call();
    if (c.label == std::string("custom with NaN")) {
      // NaN never equals itself: compare the publisher's side and the name only.
      ASSERT_EQ(game.calls.size(), 1u);
      EXPECT_EQ(game.calls[0].args[0], "Other: Odd");
    } else {
      EXPECT_EQ(game.calls, c.game) << c.label;
    }
    EXPECT_EQ(publisher.calls, c.publisher) << c.label;
  }
}

TEST_F(AnalyticsTest, TheWholeNumberOfAValueIsTruncatedAndClamped) {
  struct Case {
    float value;
    int expected;
  };
  // Converting a float outside the range of int is undefined in C++, so the limits and NaN need
  // cases of their own. 2147483520 is the largest float below 2^31 and must come through
  // unchanged, not clamped.
  const Case cases[] = {{2.9f, 2},           {-2.9f, -2},          {0.0f, 0},
                        {std::nanf(""), 0},  {1e20f, INT_MAX},     {-1e20f, INT_MIN},
                        {INFINITY, INT_MAX}, {-INFINITY, INT_MIN}, {2147483520.0f, 2147483520}};
  for (const Case& c : cases) EXPECT_EQ(M::ToWholeNumber(c.value), c.expected) << c.value;
  EXPECT_EQ(M::GetFixedString("Bonus", Cat::none), "Bonus");
  EXPECT_EQ(M::GetFixedString("Bonus", Cat::Other), "Other: Bonus");
  EXPECT_EQ(M::GetFixedString("Bonus", Cat::Tutorial), "Tutorial: Bonus");
}

// A copy (on a reloaded scene's object) switches itself off and reports nothing of its own; the
// designer calls wired to it are reported once, by the first instance.
TEST_F(AnalyticsTest, ADuplicateStandsAsideReportsNothingOfItsOwnAndPassesDesignerCallsOn) {
  tw->Step();
  Clear();
  engine::GameObject& shared = tw->world().CreateObject("GameManager");
  shared.AddComponent<game::SaveLoadHandler>();
  // The fixture's manager is still alive, which makes this one the duplicate.
  M& copy = shared.AddComponent<M>();
  // Called directly on the copy, these stay silent; the same names called through the registry
  // further down reach the first instance.
  copy.CustomEvent("Bonus", Cat::Other);
  copy.StartPlayTimeForAnalytics();
  tw->Step();
  EXPECT_TRUE(game.calls.empty());
  EXPECT_TRUE(publisher.calls.empty()) << "no second GameplayStarted either";
  EXPECT_EQ(tw->world().Find("GameManager"), &shared) << "the object stays";
  EXPECT_NE(shared.GetComponent<game::SaveLoadHandler>(), nullptr) << "with its other components";
  // The copy stays attached though disabled, since calls wired to this object need a component to
  // land on.
  EXPECT_EQ(shared.GetComponent<M>(), &copy) << "standing in for the scene's designer calls";
  EXPECT_FALSE(copy.enabled());
  EXPECT_EQ(M::instance(), manager);
  EXPECT_EQ(&copy.Live(), manager);

  struct Case {
    const char* call;
    engine::OpArg arg;
    std::vector<std::string> design;
  };
  // Called by name, an operation gets a single argument: CustomEvent then falls under Other.
  // Starting the play time again reports nothing, as the count is already running.
  const Case cases[] = {{"CallTutorialStepStarted", std::string("Chair"), {"Tutorial: Chair"}},
                        {"CallTutorialStepCompleted", std::string("Chair"), {"Tutorial: Chair"}},
                        {"CustomEvent", std::string("Bonus"), {"Other: Bonus"}},
                        {"CallProgressionEvent", 3, {"LevelReached: 3"}},
                        {"CallGameplayStarted", {}, {"GameplayStarted"}},
                        {"StartPlayTimeForAnalytics", {}, {}}};
  for (const Case& c : cases) {
    Clear();
    ASSERT_TRUE(engine::Registry::Invoke(copy, c.call, c.arg)) << c.call;
    EXPECT_EQ(DesignNames(), c.design) << c.call;
  }
  Clear();
  // One minute mark falls within these 61 s, so a count started by the copy would add a second
  // event.
  tw->Advance(61);
  EXPECT_EQ(DesignNames(), (std::vector<std::string>{"PlayTimeReached: 1"})) << "still one play-time count";
}

}  // namespace

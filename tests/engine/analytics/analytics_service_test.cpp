// The world's analytics service forwards both interfaces to what is attached and counts by name.
#include <gtest/gtest.h>

#include "engine/analytics/analytics_service.hpp"
#include "engine/analytics/recording_analytics.hpp"

namespace {

using Json = nlohmann::json;

// "before" reaches neither recorder because it is sent ahead of Attach, so it shows up in the
// counts alone.
TEST(AnalyticsService, ForwardsEachServiceItsOwnCallsAndCountsThemApart) {
  engine::World world;
  auto& service = world.Service<engine::AnalyticsService>();
  service.NewDesignEvent("before");  // counted even with nothing attached
  engine::RecordingAnalytics game, publisher;
  service.Attach(&game, &publisher);
  service.Initialize();
  service.GameplayStarted();
  service.NewDesignEvent("GameplayStarted");
  service.NewDesignEvent("Other: Bonus", 2.9f);
  service.TrackProgressionEvent(engine::ProgressionStatus::Start, "Other: Bonus", 2);
  service.TutorialStepStarted(1);
  service.TutorialStepCompleted();

  // Design events and Initialize go to the first attached object, the rest to the second.
  // GameplayStarted() is a publisher call, while the design event of the same name is one of these
  // three.
  ASSERT_EQ(game.calls.size(), 3u);
  EXPECT_EQ(game.calls[0].call, "Initialize");
  EXPECT_EQ(game.calls[2],
            (engine::AnalyticsCall{"gameAnalytics", "NewDesignEvent", Json::array({"Other: Bonus", 2.9f})}));
  ASSERT_EQ(publisher.calls.size(), 4u);
  EXPECT_EQ(publisher.calls[1], (engine::AnalyticsCall{"publisher", "TrackProgressionEvent",
                                                       Json::array({"Start", "Other: Bonus", 2})}));

  // A design event is counted under its bare name, other calls under their service and call name.
  // That keeps the "GameplayStarted" event apart from publisher.GameplayStarted. The value 2.9 is
  // not part of the key.
  const std::map<std::string, int> expected{{"before", 1},
                                            {"gameAnalytics.Initialize", 1},
                                            {"GameplayStarted", 1},
                                            {"publisher.GameplayStarted", 1},
                                            {"Other: Bonus", 1},
                                            {"publisher.TrackProgressionEvent: Other: Bonus", 1},
                                            {"publisher.TutorialStepStarted", 1},
                                            {"publisher.TutorialStepCompleted", 1}};
  EXPECT_EQ(service.counts(), expected);
}

// Names are counted as the log writes them, so a report of the counts is always valid JSON.
TEST(AnalyticsService, NamesThatAreNotTextAreCountedAsTheLogWritesThem) {
  engine::World world;
  auto& service = world.Service<engine::AnalyticsService>();
  // The byte 0xff never occurs in UTF-8 and becomes one U+FFFD. Both overloads add to the same
  // key, hence the count of 2.
  service.NewDesignEvent("bad \xff name");
  service.NewDesignEvent("bad \xff name", 1.0f);
  // These are the first two bytes of a three-byte sequence; together they become one U+FFFD, not
  // two.
  service.TrackProgressionEvent(engine::ProgressionStatus::Start, "cut \xe2\x82", 0);
  service.NewDesignEvent("Tutorial: Chair");
  const std::map<std::string, int> expected{
      {"bad \uFFFD name", 2}, {"publisher.TrackProgressionEvent: cut \uFFFD", 1}, {"Tutorial: Chair", 1}};
  EXPECT_EQ(service.counts(), expected);
  // dump() throws on invalid UTF-8 by default, so a raw name kept as a key would fail here.
  EXPECT_NO_THROW((void)Json(service.counts()).dump());
}

// A design event is counted without building its call when its name is already text: each such
// name must land where the call's own count name would put it, at every edge of UTF-8.
TEST(AnalyticsService, DesignEventsCountUnderTheCallsOwnNameAtEveryEdgeOfUtf8) {
  const char* names[] = {
      "PlayTimeReached: 31",                        // plain
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",  // two, three and four bytes
      "\xc0\xaf",                                   // overlong slash
      "\xe0\x80\xaf",                               // overlong, three bytes
      "\xed\xa0\x80",                               // a surrogate
      "\xf4\x90\x80\x80",                           // past U+10FFFF
      "\xf4\x8f\xbf\xbf",                           // U+10FFFF itself
      "cut \xf0\x9f\x98",                           // cut short at the end
      "\x80 lone continuation",
      "\xf8\x88\x80\x80\x80",  // five-byte form
      "",
  };
  for (const char* name : names) {
    SCOPED_TRACE(testing::PrintToString(std::string(name)));
    engine::World world;
    auto& service = world.Service<engine::AnalyticsService>();
    service.NewDesignEvent(name);
    const std::string expected =
        engine::AnalyticsCall{"gameAnalytics", "NewDesignEvent", Json::array({std::string(name)})}
            .CountName();
    EXPECT_EQ(service.counts(), (std::map<std::string, int>{{expected, 1}}));
  }
}

}  // namespace

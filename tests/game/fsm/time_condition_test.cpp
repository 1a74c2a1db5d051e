#include "game/core/fsm/time_condition.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/world.hpp"

namespace game {
namespace {

// Seconds since the Unix epoch as a wall clock reads them. Frames of 1/64 s keep every reading
// exact in a double, so the frame a timer fires on is not left to rounding.
constexpr double kEpoch = 1.7e9;
constexpr double kFrame = 1.0 / 64.0;

class TimeConditionTest : public ::testing::Test {
 protected:
  TimeCondition Make(float limit) {
    return TimeCondition(limit, [this] { return now; });
  }
  double now = kEpoch;
};

TEST_F(TimeConditionTest, TwoSecondsPolledEveryFrameFiresOnceThenRearms) {
  TimeCondition condition = Make(2.0f);
  std::vector<int> firedFrames;
  for (int frame = 0; frame <= 400; ++frame) {
    now = kEpoch + frame * kFrame;
    if (condition.IsFullfilled()) firedFrames.push_back(frame);
  }
  // Armed at frame 0, fires 128 frames (2 s) later; the next poll re-arms and returns false.
  EXPECT_EQ(firedFrames, (std::vector<int>{128, 257, 386}));
}

TEST_F(TimeConditionTest, FirstCallArmsAtTheCurrentTime) {
  TimeCondition condition = Make(1.0f);
  EXPECT_TRUE(condition.fullFilled);
  EXPECT_FLOAT_EQ(condition.timeLimit, 1.0f);

  now = kEpoch + 5;
  EXPECT_FALSE(condition.IsFullfilled());
  EXPECT_FALSE(condition.fullFilled);
  EXPECT_EQ(condition.startTime, kEpoch + 5);
}

struct PollCase {
  const char* name;
  float limit;
  std::vector<std::pair<double, bool>> polls;  // seconds after the epoch, expected result
};

class TimeConditionPollTest : public TimeConditionTest, public ::testing::WithParamInterface<PollCase> {};

TEST_P(TimeConditionPollTest, PollsGiveExpectedResults) {
  const PollCase& c = GetParam();
  TimeCondition condition = Make(c.limit);
  for (std::size_t i = 0; i < c.polls.size(); ++i) {
    now = kEpoch + c.polls[i].first;
    EXPECT_EQ(condition.IsFullfilled(), c.polls[i].second) << "poll " << i << " at " << c.polls[i].first;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Polls, TimeConditionPollTest,
    ::testing::Values(
        // Exactly the limit counts as elapsed; a hair less does not.
        PollCase{"AtLeastTheLimit", 2.0f, {{0, false}, {2 - kFrame, false}, {2, true}}},
        // Re-arming happens at the poll after firing, not at the moment it fired.
        PollCase{
            "RearmsAtTheNextPoll", 2.0f, {{0, false}, {2, true}, {10, false}, {11.5, false}, {12, true}}},
        // A long gap fires once, not once per elapsed period.
        PollCase{"LongGapFiresOnce", 1.0f, {{0, false}, {100, true}, {100, false}, {101, true}}},
        // A zero limit alternates: arm, fire, arm, fire, with no time passing at all.
        PollCase{"ZeroLimitAlternates", 0.0f, {{0, false}, {0, true}, {0, false}, {0, true}}},
        // A clock that steps back never fires early.
        PollCase{"ClockStepsBack", 1.0f, {{10, false}, {9, false}, {10.5, false}, {11, true}}}),
    [](const ::testing::TestParamInfo<PollCase>& info) { return std::string(info.param.name); });

// Without a clock of its own the timer follows the world's: a headless world that steps 1/64 s a
// frame fires a 2 s timer on the same frame every run, however long the frames take to compute.
TEST(TimeConditionWorldClock, FollowsTheWorldsClockNotTheProcesss) {
  engine::World world;
  TimeCondition condition(2.0f);
  std::vector<int> fired;
  for (int frame = 0; frame <= 300; ++frame) {
    if (condition.IsFullfilled()) fired.push_back(frame);
    world.Frame(kFrame);
  }
  EXPECT_EQ(fired, (std::vector<int>{128, 257}));
}

}  // namespace
}  // namespace game

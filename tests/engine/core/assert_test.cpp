// The assert handler: what a broken contract hands it, that a kept one costs nothing observable,
// and that tests can swap handlers without leaking them into later tests.
#include "engine/core/assert.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

// Owns copies of the strings, because the message arrives as a view that may refer to a temporary
// built for the failing assert.
struct Recorded {
  std::string condition;
  std::string message;
  std::string file;
  int line;
};
// Global because a handler is a plain function pointer and cannot capture the test; SetUp()
// empties it so that records do not carry over.
std::vector<Recorded> gRecorded;

void Record(const AssertInfo& info) {
  gRecorded.push_back({info.condition, std::string(info.message), info.file, info.line});
}

struct ContractBroken : std::runtime_error {
  using std::runtime_error::runtime_error;
};
void Throw(const AssertInfo& info) { throw ContractBroken(std::string(info.message)); }

class AssertTest : public testing::Test {
 protected:
  void SetUp() override { gRecorded.clear(); }
  // Null stands for the default handler. Setting it returns the handler that was in place, so a
  // test that did not put the old one back fails here, and the next test still starts from the
  // default.
  void TearDown() override { EXPECT_EQ(SetAssertHandler(nullptr), nullptr) << "a test leaked its handler"; }
};

TEST_F(AssertTest, AFailedCheckHandsTheHandlerItsTextMessageAndPlace) {
  ScopedAssertHandler scope(&Record);
  const int slots = 0;
  // The assert must stay on the line right after this one, or the expected number is off.
  const int line = __LINE__ + 1;
  ENGINE_ASSERT(slots > 0, "reserve a slot before taking one");
  ASSERT_EQ(gRecorded.size(), 1u);
  EXPECT_EQ(gRecorded[0].condition, "slots > 0");
  EXPECT_EQ(gRecorded[0].message, "reserve a slot before taking one");
  EXPECT_NE(gRecorded[0].file.find("assert_test.cpp"), std::string::npos) << gRecorded[0].file;
  EXPECT_EQ(gRecorded[0].line, line);
}

TEST_F(AssertTest, TheConditionRunsOnceAndTheMessageOnlyWhenItFails) {
  ScopedAssertHandler scope(&Record);
  struct Case {
    const char* name;
    bool holds;
    size_t expectedCalls;
  };
  for (const Case& c : {Case{"kept", true, 0}, Case{"broken", false, 1}}) {
    SCOPED_TRACE(c.name);
    gRecorded.clear();
    int conditionRuns = 0, messageRuns = 0;
    // The comma expression counts the call and then yields the result, so a macro that evaluated
    // its argument twice would leave the count at 2.
    auto condition = [&] { return ++conditionRuns, c.holds; };
    auto message = [&] { return ++messageRuns, std::string("built on failure only"); };
    ENGINE_ASSERT(condition(), message());
    EXPECT_EQ(conditionRuns, 1);
    EXPECT_EQ(messageRuns, static_cast<int>(c.expectedCalls));
    EXPECT_EQ(gRecorded.size(), c.expectedCalls);
  }
}

TEST_F(AssertTest, AThrowingHandlerStopsTheCallerAndTheScopeStillRestoresTheOldOne) {
  ScopedAssertHandler outer(&Record);
  bool ranPastTheAssert = false;
  auto caller = [&] {
    ScopedAssertHandler inner(&Throw);
    ENGINE_ASSERT(false, "stop here");
    ranPastTheAssert = true;
  };
  EXPECT_THROW(caller(), ContractBroken);
  EXPECT_FALSE(ranPastTheAssert);
  // Record() returns instead of throwing, so the test carries on past this failed assert. The
  // earlier one went to Throw() and left no record, hence the single entry.
  ENGINE_ASSERT(false, "recorded again");
  ASSERT_EQ(gRecorded.size(), 1u) << "the outer handler must be back";
  EXPECT_EQ(gRecorded[0].message, "recorded again");
}

TEST_F(AssertTest, SettingAHandlerReturnsTheOneItReplaces) {
  EXPECT_EQ(SetAssertHandler(&Record), nullptr);
  EXPECT_EQ(SetAssertHandler(&Throw), &Record);
  // Ending the chain with null leaves the default in place for TearDown().
  EXPECT_EQ(SetAssertHandler(nullptr), &Throw);
}

using AssertDeathTest = AssertTest;

// The assert runs in a child process, so its abort does not end the test run; the threadsafe style
// starts that child by running the test binary afresh.
TEST_F(AssertDeathTest, TheDefaultHandlerLogsThePlaceAndTheFixThenAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ENGINE_ASSERT(1 + 1 == 3, "count again"),
               "assert_test\\.cpp:[0-9]+: assertion `1 \\+ 1 == 3` failed: count again");
}

}  // namespace
}  // namespace engine

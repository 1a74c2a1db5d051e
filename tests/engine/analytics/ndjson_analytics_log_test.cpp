// The line log on disk: one readable JSON object per call, appended across runs, and whole lines
// only after the process is killed in the middle of its calls.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/analytics/ndjson_analytics_log.hpp"

namespace {

using Json = nlohmann::json;

struct TempFolder {
  std::string path;
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "salon-analytics-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Every line of the file parsed; a line that is not JSON fails the test and reads as null.
std::vector<Json> ReadLines(const std::string& file, std::string* rawTail = nullptr) {
  std::ifstream in(file, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Json> out;
  size_t start = 0;
  while (start < all.size()) {
    const size_t end = all.find('\n', start);
    if (end == std::string::npos) {
      if (rawTail) *rawTail = all.substr(start);
      break;
    }
    const std::string line = all.substr(start, end - start);
    Json j = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
    out.push_back(j.is_discarded() ? Json() : j);
    start = end + 1;
  }
  return out;
}

TEST(NdjsonAnalyticsLog, EachCallIsOneLineWithTimeServiceCallAndArguments) {
  TempFolder folder;
  const std::string file = folder.path + "/sub/analytics.ndjson";  // the folder is made on open
  double now = 100.0;
  auto log = engine::NdjsonAnalyticsLog::Open(file, [&now] { return now; });
  ASSERT_TRUE(log);
  log->Initialize();
  now = 101.5;
  log->NewDesignEvent("Other: Bonus", 2.9f);
  log->TrackProgressionEvent(engine::ProgressionStatus::Start, "Other: Bonus", 2);
  log->TutorialStepStarted(3);
  log->NewDesignEvent("Odd \"quoted\"\nname");
  log->NewDesignEvent("NaN", std::nanf(""));

  const std::vector<Json> lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(
      lines[0],
      Json({{"time", 100.0}, {"service", "gameAnalytics"}, {"call", "Initialize"}, {"args", Json::array()}}));
  EXPECT_EQ(lines[1]["time"], 101.5);
  EXPECT_EQ(lines[1]["args"][0], "Other: Bonus");
  EXPECT_NEAR(lines[1]["args"][1].get<double>(), 2.9, 1e-6);
  EXPECT_EQ(lines[2]["service"], "publisher");
  EXPECT_EQ(lines[2]["args"], Json::array({"Start", "Other: Bonus", 2}));
  EXPECT_EQ(lines[3]["args"], Json::array({3}));
  EXPECT_EQ(lines[4]["args"][0], "Odd \"quoted\"\nname") << "escaped, still one line";
  EXPECT_TRUE(lines[5]["args"][1].is_null()) << "a value JSON cannot hold is written as null";
  EXPECT_EQ(log->failedWrites(), 0);
}

TEST(NdjsonAnalyticsLog, ASecondRunAppends) {
  TempFolder folder;
  const std::string file = folder.path + "/analytics.ndjson";
  for (int run = 0; run < 2; ++run) {
    auto log = engine::NdjsonAnalyticsLog::Open(file, [] { return 0.0; });
    ASSERT_TRUE(log);
    log->NewDesignEvent("run " + std::to_string(run));
  }
  const std::vector<Json> lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["args"][0], "run 1");
}

TEST(NdjsonAnalyticsLog, AFolderThatCannotHoldTheFileIsReported) {
  TempFolder folder;
  const std::string blocker = folder.path + "/file";
  std::ofstream(blocker) << "x";
  std::string error;
  EXPECT_FALSE(engine::NdjsonAnalyticsLog::Open(blocker + "/analytics.ndjson", {}, &error));
  EXPECT_NE(error.find(blocker), std::string::npos) << error;
}

// The child logs calls and is killed by SIGKILL right after them, log still open: every call made
// before the kill must be on disk as a whole line.
TEST(NdjsonAnalyticsLog, AKilledProcessLeavesEveryLineItWroteReadable) {
  TempFolder folder;
  const std::string file = folder.path + "/analytics.ndjson";
  constexpr int kCalls = 500;
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto log = engine::NdjsonAnalyticsLog::Open(file, [] { return 1.0; });
    if (!log) _exit(2);
    for (int i = 0; i < kCalls; ++i) log->NewDesignEvent("PlayTimeReached: " + std::to_string(i + 1));
    raise(SIGKILL);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

  std::string tail;
  const std::vector<Json> lines = ReadLines(file, &tail);
  EXPECT_TRUE(tail.empty()) << "a cut line: " << tail;
  ASSERT_EQ(lines.size(), static_cast<size_t>(kCalls));
  for (int i = 0; i < kCalls; ++i)
    EXPECT_EQ(lines[static_cast<size_t>(i)]["args"][0], "PlayTimeReached: " + std::to_string(i + 1));
}

// Values and names from anywhere in the game: whatever they hold, each call stays one line that
// parses, in order, with what JSON can carry kept exactly.
TEST(NdjsonAnalyticsLog, OddValuesAndNamesStayOneValidLineEach) {
  TempFolder folder;
  const std::string file = folder.path + "/analytics.ndjson";
  auto log = engine::NdjsonAnalyticsLog::Open(file, [] { return 1.0; });
  ASSERT_TRUE(log);
  struct Case {
    const char* label;
    std::string name;
    float value;
    Json expectedName;   // null: any string
    Json expectedValue;  // what the line holds for the value
  };
  const float big = std::numeric_limits<float>::max();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const Case cases[] = {
      {"infinity", "inf", INFINITY, "inf", nullptr},
      {"minus infinity", "-inf", -INFINITY, "-inf", nullptr},
      {"largest float", "max", big, "max", big},
      {"smallest float", "tiny", tiny, "tiny", tiny},
      {"minus zero", "zero", -0.0f, "zero", -0.0f},
      {"quotes, backslashes, newlines, tabs", "a \"b\" \\c\r\n\td", 1, "a \"b\" \\c\r\n\td", 1.0f},
      {"control bytes and a NUL", std::string("x\x01y\0z", 5), 1, std::string("x\x01y\0z", 5), 1.0f},
      {"a line separator", "a\u2028b", 1, "a\u2028b", 1.0f},
      {"bytes that are not UTF-8", "bad \xff\xfe name", 1, nullptr, 1.0f},
      {"a cut UTF-8 sequence", "cut \xe2\x82", 1, nullptr, 1.0f},
      {"an empty name", "", 1, "", 1.0f},
  };
  for (const Case& c : cases) log->NewDesignEvent(c.name, c.value);
  log->TrackProgressionEvent(engine::ProgressionStatus::Start, "bad \xc3", INT_MIN);

  std::string tail;
  const std::vector<Json> lines = ReadLines(file, &tail);
  EXPECT_TRUE(tail.empty()) << tail;
  ASSERT_EQ(lines.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Json& args = lines[i]["args"];
    ASSERT_TRUE(args.is_array() && args.size() == 2) << c.label;
    ASSERT_TRUE(args[0].is_string()) << c.label;
    if (!c.expectedName.is_null()) {
      EXPECT_EQ(args[0], c.expectedName) << c.label;
    }
    if (c.expectedValue.is_null())
      EXPECT_TRUE(args[1].is_null()) << c.label;
    else
      EXPECT_EQ(args[1].get<float>(), c.expectedValue.get<float>()) << c.label;
  }
  // Bytes that are not text become the replacement character; the rest of the name stays.
  EXPECT_EQ(lines[8]["args"][0], "bad \uFFFD\uFFFD name");
  EXPECT_EQ(lines.back()["args"], Json::array({"Start", "bad \uFFFD", INT_MIN}));
  EXPECT_EQ(log->failedWrites(), 0);
}

// A log whose writes fail (a full disk) counts them and says so once; the caller carries on.
TEST(NdjsonAnalyticsLog, WritesThatFailAreCountedAndReportedOnce) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  auto log = engine::NdjsonAnalyticsLog::Open("/dev/full", [] { return 1.0; });
  ASSERT_TRUE(log);
  testing::internal::CaptureStdout();  // where errors go
  for (int i = 0; i < 3; ++i) log->NewDesignEvent("PlayTimeReached: " + std::to_string(i + 1));
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log->failedWrites(), 3);
  size_t messages = 0;
  for (size_t at = said.find("/dev/full"); at != std::string::npos; at = said.find("/dev/full", at + 1))
    ++messages;
  EXPECT_EQ(messages, 1u) << said;
}

}  // namespace

// A child process writes frames of values, commits each, and is killed with SIGKILL right after
// its last commit, with more changes still buffered. The parent then reopens the file: every
// committed value must be back, nothing buffered may appear, and the file must open cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/storage/key_value_store.hpp"
#include "tests/engine/storage/storage_test_support.hpp"

namespace {

using engine::KeyValueStore;
using storage_test::Exists;
using storage_test::TempFolder;

struct CrashCase {
  const char* name;
  int frames;
  int keysPerFrame;
  int stringBytes;        // large strings push the log past its checkpoint size mid-run
  bool leaveUncommitted;  // buffered changes at the moment of the kill
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

std::string Key(const char* type, int frame, int i) {
  return std::string(type) + "/" + std::to_string(frame) + "/" + std::to_string(i);
}

int IntValue(int frame, int i) { return frame * 100000 + i; }
float FloatValue(int frame, int i) { return static_cast<float>(frame) + static_cast<float>(i) / 64.0f; }
std::string StringValue(int frame, int i, int bytes) {
  std::string s = Key("s", frame, i) + ":";
  s.resize(static_cast<size_t>(bytes), static_cast<char>('a' + (frame + i) % 26));
  return s;
}

// Runs in the child: never returns. Exit codes other than death by SIGKILL tell the parent
// which step failed.
[[noreturn]] void WriteAndDie(const std::string& path, const CrashCase& c) {
  auto store = KeyValueStore::Open(path);
  if (!store) _exit(2);
  for (int frame = 0; frame < c.frames; ++frame) {
    for (int i = 0; i < c.keysPerFrame; ++i) {
      store->SetInt(Key("i", frame, i), IntValue(frame, i));
      store->SetFloat(Key("f", frame, i), FloatValue(frame, i));
      store->SetString(Key("s", frame, i), StringValue(frame, i, c.stringBytes));
    }
    store->SetInt("lastFrame", frame);
    if (frame > 0) store->DeleteKey(Key("i", frame - 1, 0));
    if (!store->Commit()) _exit(3);
  }
  if (c.leaveUncommitted) {
    store->SetInt("lastFrame", -1);
    store->SetInt("uncommitted", 1);
    store->DeleteKey(Key("f", 0, 1));
    store->DeleteAll();
    store->SetString("afterDeleteAll", "never written");
  }
  raise(SIGKILL);
  _exit(4);
}

class CrashAfterCommit : public testing::TestWithParam<CrashCase> {};

TEST_P(CrashAfterCommit, EveryCommittedValueSurvivesAndNothingBufferedAppears) {
  const CrashCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.File("save.db");

  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) WriteAndDie(path, c);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
  // The connection was never closed, so the committed frames are still in the write-ahead log.
  ASSERT_TRUE(Exists(path + "-wal"));

  std::string message;
  auto store = KeyValueStore::Open(path, &message);
  ASSERT_NE(store, nullptr) << message;
  EXPECT_EQ(store->lastWarning(), "") << "the killed file must open cleanly";

  const int last = c.frames - 1;
  EXPECT_EQ(store->GetInt("lastFrame", -99), last);
  EXPECT_FALSE(store->HasKey("uncommitted"));
  EXPECT_FALSE(store->HasKey("afterDeleteAll"));
  for (int frame = 0; frame < c.frames; ++frame) {
    for (int i = 0; i < c.keysPerFrame; ++i) {
      SCOPED_TRACE("frame " + std::to_string(frame) + ", value " + std::to_string(i));
      const bool deleted = i == 0 && frame < last;
      EXPECT_EQ(store->GetInt(Key("i", frame, i), -1), deleted ? -1 : IntValue(frame, i));
      EXPECT_EQ(store->GetFloat(Key("f", frame, i), -1.0f), FloatValue(frame, i));
      EXPECT_EQ(store->GetString(Key("s", frame, i)), StringValue(frame, i, c.stringBytes));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashAfterCommit,
                         testing::Values(CrashCase{"OneFrame", 1, 20, 16, true},
                                         CrashCase{"ManyFramesNothingBuffered", 60, 25, 64, false},
                                         CrashCase{"ManyFramesPastACheckpoint", 40, 40, 3000, true}),
                         [](const testing::TestParamInfo<CrashCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

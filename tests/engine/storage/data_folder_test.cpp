#include "engine/storage/data_folder.hpp"

#include "engine/core/assert.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

namespace {

// A null pointer stands for an unset variable and "" for one that is set but empty; both must lead
// to the same fallback.
struct FolderCase {
  const char* name;
  const char* xdgDataHome;
  const char* home;
  const char* expected;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class DataFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(DataFolder, FollowsTheEnvironment) {
  const FolderCase& c = GetParam();
  EXPECT_EQ(engine::DataFolderFor(c.xdgDataHome, c.home, "/work/dir", "salon"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolder,
    testing::Values(FolderCase{"XdgWins", "/xdg/data", "/home/ana", "/xdg/data/salon"},
                    FolderCase{"XdgTrailingSlash", "/xdg/data/", "/home/ana", "/xdg/data/salon"},
                    FolderCase{"XdgEmpty", "", "/home/ana", "/home/ana/.local/share/salon"},
                    FolderCase{"XdgUnset", nullptr, "/home/ana", "/home/ana/.local/share/salon"},
                    FolderCase{"XdgRelativeIsIgnored", "data", "/home/ana", "/home/ana/.local/share/salon"},
                    FolderCase{"NoHome", nullptr, nullptr, "/work/dir"},
                    FolderCase{"EmptyHome", "", "", "/work/dir"},
                    FolderCase{"NoHomeButXdg", "/xdg", nullptr, "/xdg/salon"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// Sets an environment variable for the scope of a test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name(name) {
    // The old value is copied before setenv runs, because a later setenv may invalidate the
    // pointer from getenv.
    if (const char* old = getenv(name)) previous = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty optional means the variable did not exist, so it is removed again rather than set
    // to "".
    if (previous) {
      setenv(name, previous->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  const char* name;
  std::optional<std::string> previous;
};

TEST(DefaultStorePath, ReadsTheProcessEnvironment) {
  ScopedEnv xdg("XDG_DATA_HOME", "/tmp/salon-xdg");
  EXPECT_EQ(engine::DefaultStorePath("salon"), "/tmp/salon-xdg/salon/save.db");
  ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", "/home/ana");
  EXPECT_EQ(engine::DefaultStorePath("salon"), "/home/ana/.local/share/salon/save.db");
  EXPECT_EQ(engine::DefaultStorePath("other-game"), "/home/ana/.local/share/other-game/save.db");
}

}  // namespace

namespace {

// The app's folder is a name inside the user's data folder: a path there would put the save
// anywhere, so it is a broken contract that names the fix.
TEST(DataFolderFor, AnAppFolderThatIsAPathIsABrokenContract) {
  struct Broken {};
  static std::string message;
  const engine::AssertHandler previous = engine::SetAssertHandler([](const engine::AssertInfo& info) {
    message = std::string(info.message);
    throw Broken{};
  });
  for (const char* bad : {"", "..", "../elsewhere", "a/b"}) {
    SCOPED_TRACE(bad);
    message.clear();
    EXPECT_THROW(engine::DataFolderFor("/xdg", "/home/ana", "/work/dir", bad), Broken);
    EXPECT_NE(message.find("plain name"), std::string::npos) << message;
  }
  engine::SetAssertHandler(previous);
}

}  // namespace

/*
 * Checks which asset paths are accepted and how a missing or malformed asset is reported through
 * the error string. The path tests work on the current asset root, while the bad-file test moves
 * the root to a temporary folder and puts it back at the end, because the root is shared by the
 * whole process. There, one file is rewritten and loaded again for each case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/field_codec.hpp"
#include "engine/scene/asset_database.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

TEST(AssetDatabase, RefusesPathsThatLeaveTheAssetsFolder) {
  testing_support::RegisterAllTypes();
  // "a/../../b" starts inside the folder but goes one level down and two up, so looking at the
  // first part alone would not catch it.
  for (const char* path : {"../../etc/passwd", "/etc/passwd", "Scriptable Objects/../../../x", "a/../../b"}) {
    std::string error;
    EXPECT_EQ(AssetDatabase::Resolve(path, &error), "") << path;
    EXPECT_NE(error.find("leaves the assets folder"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(AssetDatabase::Load("../../../etc/passwd", &error), nullptr);
  EXPECT_NE(error.find("refused"), std::string::npos);
  EXPECT_NE(AssetDatabase::Resolve("scenes/salon.json", &error), "");
}

TEST(AssetDatabase, MissingAssetIsNoneWithoutMessage) {
  testing_support::RegisterAllTypes();
  // Filled beforehand to show that Load clears it; the empty message tells a missing asset from a
  // bad one.
  std::string error = "untouched";
  EXPECT_EQ(AssetDatabase::Load("Scriptable Objects/DoesNotExist", &error), nullptr);
  EXPECT_TRUE(error.empty());
}

namespace {
struct TestLook : Asset {
  int shade = 0;
  std::vector<Vec3> points;
};
}  // namespace

// A bad asset file is no asset and one message naming the file, whatever is wrong with it.
TEST(AssetDatabase, ABadAssetFileGivesNoneAndOneMessage) {
  testing_support::RegisterAllTypes();
  RegisterAsset<TestLook>("TestLook").Field("shade", &TestLook::shade).Field("points", &TestLook::points);
  testing_support::TempFolder folder;
  std::filesystem::create_directories(folder.path() + "/Resources/Looks");
  const std::string oldRoot = AssetDatabase::Root();
  AssetDatabase::SetRoot(folder.path());
  struct Case {
    std::string text;
    std::string words;
  } cases[] = {
      {R"({"type": "TestLook", "shade": 1e400})", "syntax error"},
      {R"({"type": "TestLook", "shade": 4294967296})",
       "at /shade: expected an integer from -2147483648 to 2147483647"},
      {R"({"type": "TestLook", "points": [[0, 1e39, 0]]})",
       "at /points/0/1: the number 1e+39 is out of range"},
      {R"({"type": "TestLook", "points": )" + std::string(200000, '[') + std::string(200000, ']') + "}",
       "line 1: nested deeper than 100 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(folder.File("Resources/Looks/Bad.json"), std::ios::trunc) << c.text;
    std::string error;
    EXPECT_EQ(AssetDatabase::Load("Looks/Bad", &error), nullptr);
    EXPECT_NE(error.find("Looks/Bad.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  AssetDatabase::SetRoot(oldRoot);
}

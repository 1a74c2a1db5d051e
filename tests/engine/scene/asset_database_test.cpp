#include <gtest/gtest.h>

#include "engine/scene/asset_database.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

TEST(AssetDatabase, RefusesPathsThatLeaveTheAssetsFolder) {
  testing_support::RegisterAllTypes();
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
  std::string error = "untouched";
  EXPECT_EQ(AssetDatabase::Load("Scriptable Objects/DoesNotExist", &error), nullptr);
  EXPECT_TRUE(error.empty());
}

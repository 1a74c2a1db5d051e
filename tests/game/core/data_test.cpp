/*
 * Checks how the shared game data is fetched, cached and copied into a caller's own stats. The
 * DataManager getters work on top of AssetDatabase, whose cache and root folder outlive a single
 * test, as does the load counter. Tests that depend on them therefore empty the cache or compare
 * with a count taken at the start. The last test moves the root to a damaged copy of the assets
 * and puts it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/scene/asset_database.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/data/tunable_stats.hpp"
#include "tests/engine/storage/storage_test_support.hpp"
#include "tests/support/test_world.hpp"

using namespace game;

TEST(DataManager, LoadsEachAssetOnceAndAgainAfterUnload) {
  testing_support::RegisterAllTypes();
  // Without this, an asset cached by an earlier test would be served and the first load not
  // counted.
  engine::AssetDatabase::UnloadAll();
  const int before = DataManager::loads;
  GeneralData* a = DataManager::GetGeneralData();
  GeneralData* b = DataManager::GetGeneralData();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(DataManager::loads, before + 1);
  ASSERT_NE(DataManager::GetSettings(), nullptr);
  EXPECT_NE(DataManager::GetObjectPoolerData(), nullptr);
  EXPECT_NE(DataManager::GetParticlesData(), nullptr);
  engine::AssetDatabase::Unload("Scriptable Objects/GeneralData");
  EXPECT_FALSE(DataManager::generalData);  // the stale cache reads as none
  EXPECT_NE(DataManager::GetGeneralData(), nullptr);
  // General data, settings, pooler and particles make four loads; the general data fetched again
  // after its unload makes five.
  EXPECT_EQ(DataManager::loads, before + 5);
}

TEST(DataManager, DesignerValuesSuitTheSalon) {
  testing_support::RegisterAllTypes();
  Settings* s = DataManager::GetSettings();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->enableSaving);
  EXPECT_TRUE(s->enableTutorial);
  EXPECT_EQ(s->targetFrameRate, 80);
  EXPECT_FLOAT_EQ(s->timeScale, 1);
  EXPECT_NEAR(DataManager::GetGeneralData()->playerMovements.moveSpeed, 5, 0.5);
}

TEST(TunableStats, OverrideKeepsDesignerValuesOtherwiseCopiesByValue) {
  testing_support::RegisterAllTypes();
  GeneralData* data = DataManager::GetGeneralData();
  ASSERT_NE(data, nullptr);
  StackerStats own{9, 2, 2, {1, 1, 1}};
  // With true the caller's own values win, so the 9 stays; with false, below, the values come from
  // the block the member pointer names.
  ApplySharedStats(true, own, &GeneralData::stacker);
  EXPECT_EQ(own.maxHeight, 9);
  ApplySharedStats(false, own, &GeneralData::stacker);
  EXPECT_EQ(own.maxHeight, data->stacker.maxHeight);
  EXPECT_EQ(own.itemSpacing, data->stacker.itemSpacing);
  own.maxHeight = 77;  // by value: the asset is untouched
  EXPECT_NE(data->stacker.maxHeight, 77);
}

// The settings are asked for every frame; a damaged file says so once, and the game runs on the
// switches' defaults.
TEST(DataManager, ADamagedSettingsFileIsSaidOnceAndTheDefaultsServe) {
  testing_support::RegisterAllTypes();
  testing_support::TempFolder folder;
  const std::filesystem::path assets = std::filesystem::path(folder.path()) / "assets";
  std::filesystem::copy(testing_support::AssetsFolder(), assets, std::filesystem::copy_options::recursive);
  // The JSON breaks off inside a literal, so it can't be parsed.
  std::ofstream(assets / "Resources/Scriptable Objects/Settings.json", std::ios::trunc)
      << R"({"type": "Settings", "enableSaving": tru)";
  const std::string oldRoot = engine::AssetDatabase::Root();
  // Settings still cached from the old root would hide the damaged copy.
  engine::AssetDatabase::UnloadAll();
  engine::AssetDatabase::SetRoot(assets.string());
  int said = 0;
  {
    storage_test::LogCapture log;
    testing_support::TestWorld tw;
    std::stringstream scene;
    scene << std::ifstream(assets / "scenes/salon.json").rdbuf();
    tw.LoadScene(scene.str());
    tw.Step(120);
    for (const storage_test::LogLine& line : log.Lines())
      said += line.text.find("Settings.json") != std::string::npos;
  }
  Settings* s = DataManager::GetSettings();
  // Nothing loaded from the temporary folder may stay cached for later tests. The root is restored
  // ahead of the checks, so a failing ASSERT can't leave it changed.
  engine::AssetDatabase::UnloadAll();
  engine::AssetDatabase::SetRoot(oldRoot);
  EXPECT_EQ(said, 1);
  ASSERT_NE(s, nullptr);
  const Settings defaults;
  EXPECT_EQ(s->enableSaving, defaults.enableSaving);
  EXPECT_EQ(s->enableTutorial, defaults.enableTutorial);
  EXPECT_EQ(s->targetFrameRate, defaults.targetFrameRate);
  // The shipped file, once the root is the shipped one again, loads as before.
  EXPECT_TRUE(DataManager::GetSettings()->enableSaving);
}

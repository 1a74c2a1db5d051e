#include <gtest/gtest.h>

#include "engine/scene/asset_database.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/data/tunable_stats.hpp"
#include "tests/support/test_world.hpp"

using namespace game;

TEST(DataManager, LoadsEachAssetOnceAndAgainAfterUnload) {
  testing_support::RegisterAllTypes();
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
  ApplySharedStats(true, own, &GeneralData::stacker);
  EXPECT_EQ(own.maxHeight, 9);
  ApplySharedStats(false, own, &GeneralData::stacker);
  EXPECT_EQ(own.maxHeight, data->stacker.maxHeight);
  EXPECT_EQ(own.itemSpacing, data->stacker.itemSpacing);
  own.maxHeight = 77;  // by value: the asset is untouched
  EXPECT_NE(data->stacker.maxHeight, 77);
}

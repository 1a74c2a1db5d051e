// The yard through the real executable: a scripted run pays the construction site to the end and
// buys a level at the upgrade office; its report shows the site built and paid, the level, and the
// balance down by exactly the price and the level's cost. A second run on the same data folder,
// with no script money, reports the same and has the level's effect back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/e2e/app/salon_process.hpp"
#include "tests/e2e/app/salon_scene.hpp"
#include "tests/support/test_world.hpp"

namespace {

using e2e::Json;

// A missing file gives null and malformed text gives a discarded value instead of an exception, so
// callers tell both from a real report with is_object().
Json ReadJson(const std::string& file) {
  std::ifstream in(file);
  if (!in) return nullptr;
  return Json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// Writes the point as a JSON array to splice into a script: (1.5, 0, -2) becomes "[1.500000,
// 0.000000, -2.000000]".
std::string At(engine::Vec3 p) {
  return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
}

// Where a trigger's centre stands on the floor, from the scene file.
engine::Vec3 TriggerSpot(const Json& object, engine::Vec3 parent = engine::Vec3(0.0f)) {
  // Positions are simply added, with no rotation or scale, so the result holds only for objects
  // whose parents have neither.
  const engine::Vec3 pos = parent + e2e::Vec3Of(object, "position", engine::Vec3(0.0f));
  const Json* trigger = e2e::FindSceneComponent(object, "BoxCollider");
  // Without a BoxCollider the object's own position is used.
  const engine::Vec3 centre =
      trigger ? e2e::Vec3Of(*trigger, "center", engine::Vec3(0.0f)) : engine::Vec3(0.0f);
  return {pos.x + centre.x, 0.0f, pos.z + centre.z};
}

// The first read on `path`, or null when there is none. The pointer looks into `report`, which
// must outlive it and must have a "reads" array.
const Json* ReadOf(const Json& report, const std::string& path) {
  for (const Json& r : report["reads"])
    if (r["path"] == path) return &r["value"];
  return nullptr;
}

// Takes prices and places from the scene file, so the sums follow its tuning. The folder belongs
// to one test, and every Run in that test shares its save.
class YardRun : public testing::Test {
 protected:
  void SetUp() override {
    scene = e2e::LoadSceneFile("salon");
    const Json* site = e2e::FindSceneObject(scene, "Yard/StationSite");
    const Json* siteArea = e2e::FindSceneObject(scene, "Yard/StationSite/Construction");
    const Json* office = e2e::FindSceneObject(scene, "Yard/UpgradeOffice");
    // These pointers are dereferenced below; a fatal failure here ends SetUp and keeps the test
    // body from running.
    ASSERT_TRUE(site && siteArea && office) << "the yard's site or office is missing";
    const Json* construction = e2e::FindSceneComponent(*site, "Construction");
    const Json* building = e2e::FindSceneComponent(*office, "UpgradeBuilding");
    ASSERT_TRUE(construction && building);
    price = (*construction)["moneyCost"].get<int>();
    // Only the first price entry counts, as the test buys a single level. With no Speed entry the
    // cost stays 0 and the next check fails.
    for (const Json& u : (*building)["upgrades"])
      if (u["upgradeName"] == "Speed") levelCost = u["priceValues"][0]["price"].get<int>();
    ASSERT_GT(levelCost, 0) << "no Speed upgrade in the office";
    // The area's position is relative to the site, so the site's is passed as its parent.
    siteSpot = TriggerSpot(*siteArea, e2e::Vec3Of(*site, "position", engine::Vec3(0.0f)));
    officeSpot = TriggerSpot(*office);
  }
  std::string Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // run opens it.
    std::ofstream(folder.File(name)) << text;
    return folder.File(name);
  }
  Json Run(const std::string& script, const std::string& report) {
    const e2e::RunResult r = e2e::Salon("--scene salon --headless --data-dir " + folder.File("data") +
                                        " --script " + script + " --report " + folder.File(report));
    // ASSERT_EQ cannot be used in a function that returns a value; after a failed run the caller's
    // is_object() check stops the test if no report was written.
    EXPECT_EQ(r.status, 0) << r.output;
    return ReadJson(folder.File(report));
  }

  static constexpr int kStartMoney = 1000;
  Json scene;
  int price = 0;
  int levelCost = 0;
  engine::Vec3 siteSpot{0.0f}, officeSpot{0.0f};
  testing_support::TempFolder folder;
};

TEST_F(YardRun, PayingTheSiteAndBuyingALevelCostsExactlyBothAndSurvivesARestart) {
  ASSERT_GE(kStartMoney, price + levelCost);
  // The order matters: money is set before the player reaches the site, 5.8 s are left there for
  // paying, and the player stands at the office half a second before the button is called.
  const std::string pay = Write("pay.json", R"([
    {"at": 0.1, "set": "Managers/ResourceManager:ResourceManager.stats.money", "value": )" +
                                                std::to_string(kStartMoney) + R"(},
    {"at": 0.2, "place": "Player", "position": )" +
                                                At(siteSpot) + R"(},
    {"at": 6.0, "place": "Player", "position": )" +
                                                At(officeSpot) + R"(},
    {"at": 6.5, "invoke": "UpgradeCanvas/Vertical/Shown/List/Speed:UpgradeButton", "call": "OnButtonCliecked"},
    {"at": 7.0, "read": "Player:PlayerMovements.stats.moveSpeed"},
    {"at": 7.5, "quit": true}
  ])");
  const Json first = Run(pay, "first.json");
  ASSERT_TRUE(first.is_object()) << "no report";
  const Json expectedSite = {{"built", true}, {"paid", price}, {"cost", price}};
  EXPECT_EQ(first["sites"]["StationSite"], expectedSite) << first["sites"].dump();
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(first["upgrades"]["Speed"], (Json{{"level", 1}, {"maxed", false}}));
  // With a price of 300 and a level cost of 50, for example, 1000 would leave 650.
  EXPECT_EQ(first["balance"], kStartMoney - price - levelCost);
  const Json* boosted = ReadOf(first, "Player:PlayerMovements.stats.moveSpeed");
  ASSERT_NE(boosted, nullptr);

  // This script sets no money and moves nobody, so the matching balance, site and level have to
  // come from the save.
  const std::string again = Write("again.json", R"([
    {"at": 1.0, "read": "Player:PlayerMovements.stats.moveSpeed"},
    {"at": 1.5, "quit": true}
  ])");
  const Json second = Run(again, "second.json");
  ASSERT_TRUE(second.is_object()) << "no report";
  EXPECT_EQ(second["sites"]["StationSite"], expectedSite);
  EXPECT_EQ(second["upgrades"]["Speed"], first["upgrades"]["Speed"]);
  EXPECT_EQ(second["balance"], first["balance"]);
  const Json* restored = ReadOf(second, "Player:PlayerMovements.stats.moveSpeed");
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(*restored, *boosted) << "the bought walking speed is back after the restart";
}

}  // namespace

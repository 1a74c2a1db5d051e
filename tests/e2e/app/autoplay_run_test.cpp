// The bot plays the salon on its own, headless, in the real executable: fifteen simulated minutes
// from an empty store serve customers at more than one kind of chair, build sites, buy a level and
// finish the tutorial without a unit of money lost or made; the saved game carries over; and the
// same bot plays a layout it has never seen (stations moved, a price doubled).
//
// Both runs play the shipped level as it is: its sites and the customers they reveal are what a
// full run has to work with.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/app/salon_process.hpp"
#include "tests/e2e/app/salon_scene.hpp"
#include "tests/support/test_world.hpp"

namespace {

using e2e::Json;

constexpr int kSitesNeeded = 3;
constexpr int kCustomersNeeded = 20;

Json* Child(Json& parent, const std::string& name) {
  Json& list = parent.contains("children") ? parent["children"] : parent["objects"];
  for (Json& o : list)
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

Json* At(Json& scene, const std::string& path) {
  Json* node = &scene;
  size_t from = 0;
  while (node && from <= path.size()) {
    const size_t slash = path.find('/', from);
    node = Child(*node, path.substr(from, slash - from));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return node;
}

// A construction site is written out in full or placed as the site prefab with its price overridden.
constexpr const char* kSitePrefab = "ConstructionSite";

void CollectSites(Json& node, std::vector<Json*>& out) {
  bool site = node.value("prefab", "") == kSitePrefab;
  for (const Json& c : node.value("components", Json::array()))
    site = site || c.value("type", "") == "Construction";
  if (site) out.push_back(&node);
  if (node.contains("children"))
    for (Json& child : node["children"]) CollectSites(child, out);
}

// The site's price as the scene sets it, to read and to change, whichever way the site is written.
Json& SitePrice(Json& site) {
  if (site.contains("components"))
    for (Json& c : site["components"])
      if (c.value("type", "") == "Construction") return c["moneyCost"];
  Json& overridden = site["overrides"][".:Construction"]["moneyCost"];
  if (overridden.is_null()) {
    std::ifstream in(testing_support::AssetsFolder() + "/prefabs/" + kSitePrefab + ".json");
    const Json prefab = Json::parse(in, nullptr, false);
    if (prefab.is_object())
      for (const Json& c : prefab.value("components", Json::array()))
        if (c.value("type", "") == "Construction") overridden = c.value("moneyCost", 0);
  }
  return overridden;
}

int CountPrefab(const Json& node, const std::string& prefix) {
  int n = node.value("prefab", "").rfind(prefix, 0) == 0 ? 1 : 0;
  if (node.contains("children"))
    for (const Json& child : node["children"]) n += CountPrefab(child, prefix);
  return n;
}

// The shipped salon, checked to hold what a full run needs.
Json ShippedSalon() {
  Json scene = e2e::LoadSceneFile("salon");
  std::vector<Json*> sites;
  for (Json& root : scene["objects"]) CollectSites(root, sites);
  EXPECT_GE(static_cast<int>(sites.size()), kSitesNeeded) << "the salon has too few construction sites";
  int customers = 0;
  for (const Json& root : scene["objects"]) customers += CountPrefab(root, "Customer");
  EXPECT_GE(customers, kCustomersNeeded) << "the salon has too few customers";
  return scene;
}

Json RunAutoplay(const std::string& scenePath, const std::string& dataDir, int seconds,
                 const std::string& report) {
  const e2e::RunResult r =
      e2e::Salon("--headless --autoplay --seconds " + std::to_string(seconds) + " --scene " + scenePath +
                 " --data-dir " + dataDir + " --report " + report);
  EXPECT_EQ(r.status, 0) << r.output;
  std::ifstream in(report);
  return Json::parse(in, nullptr, false);
}

int SitesBuilt(const Json& report) {
  int n = 0;
  for (const auto& [name, site] : report["sites"].items()) n += site.value("built", false) ? 1 : 0;
  return n;
}

int Levels(const Json& report) {
  int n = 0;
  for (const auto& [name, u] : report["upgrades"].items()) n += u.value("level", 0);
  return n;
}

void ExpectNoMoneyLostOrMade(const Json& report) {
  const Json& l = report["ledger"];
  ASSERT_TRUE(l.is_object()) << report.dump();
  EXPECT_EQ(report["balance"].get<long long>(), l["start"].get<long long>() + l["earned"].get<long long>() -
                                                    l["spentOnSites"].get<long long>() -
                                                    l["spentOnUpgrades"].get<long long>())
      << l.dump();
}

TEST(AutoplayRun, FifteenMinutesFromAnEmptyStoreServeBuildUpgradeAndLoseNoMoney) {
  testing_support::TempFolder folder;
  const std::string scene = folder.File("salon.json");
  std::ofstream(scene) << ShippedSalon().dump();
  const std::string data = folder.File("data");
  std::filesystem::create_directories(data);
  const Json j = RunAutoplay(scene, data, 900, folder.File("first.json"));
  ASSERT_TRUE(j.is_object()) << "no report";
  EXPECT_EQ(j["ledger"]["start"], 0) << "an empty store starts at nothing";
  EXPECT_GE(j["customers"]["served"].get<int>(), 20) << j["customers"].dump() << j["autoplay"].dump();
  int kinds = 0;
  for (const auto& [kind, n] : j["autoplay"]["seated"].items()) kinds += n.get<int>() > 0 ? 1 : 0;
  EXPECT_GE(kinds, 2) << j["autoplay"].dump();
  // The nail table starts only once polish from the shelf is brought to it.
  EXPECT_GT(j["autoplay"]["seated"].value("manicure", 0), 0) << j["autoplay"].dump();
  EXPECT_GE(SitesBuilt(j), 3) << j["sites"].dump();
  EXPECT_GE(Levels(j), 1) << j["upgrades"].dump();
  EXPECT_EQ(j["tutorialStage"], -1) << "the tutorial is complete";
  ExpectNoMoneyLostOrMade(j);
  // One point a minute, the first at the start, each one's balance the balance of that moment.
  ASSERT_GE(j["timeline"].size(), 15u) << j["timeline"].dump();
  EXPECT_EQ(j["timeline"][0]["balance"], j["ledger"]["start"]);
  EXPECT_LE(j["timeline"].back()["served"].get<int>(), j["customers"]["served"].get<int>());

  // The same store again: it starts where the first run ended.
  const Json again = RunAutoplay(scene, data, 5, folder.File("second.json"));
  ASSERT_TRUE(again.is_object()) << "no second report";
  EXPECT_EQ(again["ledger"]["start"], j["balance"]);
  EXPECT_EQ(again["timeline"][0]["sitesBuilt"].get<int>(), SitesBuilt(j));
  EXPECT_EQ(again["timeline"][0]["upgradeLevels"].get<int>(), Levels(j));
  ExpectNoMoneyLostOrMade(again);
}

TEST(AutoplayRun, TheSameBotPlaysALayoutWithStationsMovedAndASitePriceDoubled) {
  Json salon = ShippedSalon();
  // Every chair one metre towards the door and a little forward; the desk, its money and the
  // chairs' stack and pile along with them; the first site twice as dear.
  std::vector<Json*> moved;
  for (const char* path : {"Salon/WashChair", "Salon/CutSite", "Salon/NailSite", "Salon/MoneyStack",
                           "Salon/MoneyPile", "Salon/Reception", "Salon/DeskMoney"})
    if (Json* o = At(salon, path)) moved.push_back(o);
  ASSERT_EQ(moved.size(), 7u) << "the salon's stations are not where this test moves them from";
  for (Json* o : moved) {
    (*o)["position"][0] = (*o)["position"][0].get<float>() - 1.0f;
    (*o)["position"][2] =
        (*o)["position"][2].get<float>() + ((*o)["position"][2].get<float>() > 0 ? -0.8f : 0.6f);
  }
  std::vector<Json*> sites;
  for (Json& root : salon["objects"]) CollectSites(root, sites);
  ASSERT_FALSE(sites.empty());
  Json& price = SitePrice(*sites.front());
  ASSERT_TRUE(price.is_number_integer()) << sites.front()->dump();
  const int doubled = price.get<int>() * 2;
  price = doubled;

  testing_support::TempFolder folder;
  const std::string scene = folder.File("moved.json");
  std::ofstream(scene) << salon.dump();
  const Json j = RunAutoplay(scene, folder.path(), 600, folder.File("report.json"));
  ASSERT_TRUE(j.is_object()) << "no report";
  EXPECT_GE(j["customers"]["served"].get<int>(), 5) << j["autoplay"].dump();
  EXPECT_GE(SitesBuilt(j), 1) << j["sites"].dump();
  EXPECT_EQ(j["sites"][sites.front()->value("name", "")]["cost"], doubled);
  ExpectNoMoneyLostOrMade(j);
}

}  // namespace

namespace {

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

}  // namespace

// --chart draws the report's timeline: one line per series, a point a simulated minute, each
// series named in the legend with the largest value it reached.
TEST(AutoplayRun, TheChartDrawsTheTimelineItWasGiven) {
  testing_support::TempFolder folder;
  const std::string report = folder.File("r.json"), chart = folder.File("r.svg");
  const e2e::RunResult r = e2e::Salon("--headless --autoplay --seconds 150 --data-dir " +
                                      folder.File("data") + " --report " + report + " --chart " + chart);
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream reportIn(report);
  const Json j = Json::parse(reportIn, nullptr, false);
  ASSERT_TRUE(j.is_object());
  ASSERT_EQ(j["timeline"].size(), 3u) << "minutes 0, 1 and 2";
  std::ifstream in(chart);
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(svg.rfind("<svg", 0), 0u);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_EQ(Occurrences(svg, "<polyline"), 4);
  int peakBalance = 0;
  for (const Json& p : j["timeline"]) peakBalance = std::max(peakBalance, p["balance"].get<int>());
  EXPECT_NE(svg.find("balance (max " + std::to_string(peakBalance) + ".0)"), std::string::npos) << svg;
  for (const char* series : {"customers served", "sites built", "upgrade levels"})
    EXPECT_NE(svg.find(series), std::string::npos) << series;
  // Every legend line fits in the picture, at a generous 7.5 px a character of its 12 px font.
  const double width = std::stod(svg.substr(svg.find("width=\"") + 7));
  int legends = 0;
  for (size_t at = svg.find("(max "); at != std::string::npos; at = svg.find("(max ", at + 1), ++legends) {
    const size_t open = svg.rfind("<text x=\"", at), close = svg.find("</text>", at);
    const size_t start = svg.find('>', open) + 1;
    const double x = std::stod(svg.substr(open + 9));
    EXPECT_LE(x + 7.5 * static_cast<double>(close - start), width) << svg.substr(start, close - start);
  }
  EXPECT_EQ(legends, 4);
}

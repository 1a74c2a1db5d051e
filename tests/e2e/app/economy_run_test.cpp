// An hour of the bot's play from an empty store, headless in the real executable: purchases keep
// coming after the first minutes at an even pace, money does not sit idle while something it buys
// is unbought, customers are served in every minute, and the ledger accounts for every unit of
// the balance.
//
// The full simulated hour runs in a few seconds of wall time, so the test plays all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/app/salon_process.hpp"
#include "tests/e2e/app/salon_scene.hpp"
#include "tests/support/test_world.hpp"

namespace {

using e2e::Json;

constexpr int kSeconds = 3600;

TEST(EconomyRun, AnHourOfPlayKeepsBuyingServingAndAccountsForEveryUnit) {
  testing_support::TempFolder folder;
  const std::string data = folder.File("data");
  std::filesystem::create_directories(data);
  const std::string report = folder.File("r.json");
  const e2e::RunResult r = e2e::Salon("--headless --autoplay --seconds " + std::to_string(kSeconds) +
                                      " --data-dir " + data + " --report " + report);
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream in(report);
  const Json j = Json::parse(in, nullptr, false);
  ASSERT_TRUE(j.is_object()) << "no report";

  const Json& l = j["ledger"];
  EXPECT_EQ(l["start"], 0) << "an empty store starts at nothing";
  EXPECT_EQ(j["balance"].get<long long>(), l["start"].get<long long>() + l["earned"].get<long long>() -
                                               l["spentOnSites"].get<long long>() -
                                               l["spentOnUpgrades"].get<long long>())
      << l.dump();

  const Json& timeline = j["timeline"];
  ASSERT_GE(timeline.size(), static_cast<size_t>(kSeconds / 60)) << timeline.dump();
  for (int m = 1; m < static_cast<int>(timeline.size()); ++m)
    EXPECT_GT(timeline[m]["served"].get<int>(), timeline[m - 1]["served"].get<int>()) << "minute " << m;

  const Json& purchases = j["purchases"];
  ASSERT_TRUE(purchases.is_array());
  int afterTen = 0;
  for (const Json& p : purchases) afterTen += p["time"].get<double>() > 600.0 ? 1 : 0;
  EXPECT_GE(afterTen, 10) << purchases.dump();

  // An even pace: never two purchases within 20 s (two things come due together, and the second
  // one means nothing) and never more than two minutes of waiting for the next. The hour is
  // chaotic: any change to how the bot or the salon plays moves every purchase after it, and a
  // gap that falls out is mended in the prices with scripts/tune_pacing.py search.
  ASSERT_FALSE(purchases.empty());
  EXPECT_LE(purchases[0]["time"].get<double>(), 120.0) << "the first win comes late";
  for (size_t i = 1; i < purchases.size(); ++i) {
    const double gap = purchases[i]["time"].get<double>() - purchases[i - 1]["time"].get<double>();
    EXPECT_GE(gap, 20.0) << purchases[i - 1].dump() << " then " << purchases[i].dump();
    EXPECT_LE(gap, 120.0) << purchases[i - 1].dump() << " then " << purchases[i].dump();
  }

  // The balance stays at one value for at most three minutes running unless nothing is left to
  // buy: every site built and every upgrade maxed by then.
  bool allBought = true;
  for (const auto& [name, site] : j["sites"].items()) allBought = allBought && site.value("built", false);
  for (const auto& [name, u] : j["upgrades"].items()) allBought = allBought && u.value("maxed", false);
  double lastPurchase = 0;
  for (const Json& p : purchases) lastPurchase = std::max(lastPurchase, p["time"].get<double>());
  int flat = 0;
  for (size_t m = 1; m < timeline.size(); ++m) {
    flat = timeline[m]["balance"] == timeline[m - 1]["balance"] ? flat + 1 : 0;
    const bool nothingLeft = allBought && timeline[m]["minute"].get<double>() * 60.0 > lastPurchase;
    if (!nothingLeft) {
      EXPECT_LE(flat, 3) << "the balance sat still to minute " << m;
    }
  }
}

}  // namespace

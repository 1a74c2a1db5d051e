// One customer's road through the shipped salon, played by a script in the real executable:
// carried to the wash chair, washed, paid at the desk while the player stands there, gone through
// the exit; the report shows the money collected and the customer served once.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/e2e/app/salon_process.hpp"
#include "tests/e2e/app/salon_scene.hpp"
#include "tests/support/test_world.hpp"

namespace {

using e2e::Json;

TEST(ServiceRun, ACustomerCarriedToTheWashChairIsServedOncePaysAtTheDeskAndLeaves) {
  testing_support::TempFolder folder;
  const std::string script = folder.File("road.json");
  // Customer1 waits at (-9, 0, 1); the wash chair's zone is 1.5 in front of it at (-6, 0, 6); the
  // desk's cashing zone is at (-2, 0, -6.5). The player steps aside wherever nothing reacts to it.
  std::ofstream(script) << R"([
    {"at": 0.0, "read": "Managers/ResourceManager:ResourceManager.stats.money"},
    {"at": 0.0, "read": "Salon/MoneyStack:MoneyStackerBasic.money"},
    {"at": 0.0, "read": "Salon/WashChair/Worker:AnimEvent.stats.moneyPerPay"},
    {"at": 0.0, "read": "Salon/Reception:Cashier.stats.moneyPerPay"},
    {"at": 0.5, "place": "Player", "position": [-9, 0, 0.35]},
    {"at": 1.5, "place": "Player", "position": [-6, 0, 4.5]},
    {"at": 2.5, "place": "Player", "position": [6, 0, -2]},
    {"at": 2.5, "read": "Salon/WashChair:Skami.hasCustomer"},
    {"at": 9.0, "place": "Player", "position": [-2, 0, -6.5]},
    {"at": 24.0, "read": "Customer1.active"},
    {"at": 24.0, "place": "Player", "position": [-3, 0, 1]},
    {"at": 25.0, "place": "Player", "position": [6, 0, -2]},
    {"at": 26.0, "place": "Player", "position": [-2, 0, -8.5]},
    {"at": 27.0, "place": "Player", "position": [6, 0, -2]},
    {"at": 28.0, "quit": true}
  ])";
  const std::string report = folder.File("report.json");
  const e2e::RunResult r = e2e::Salon("--headless --scene salon --script " + script + " --data-dir " +
                                      folder.path() + " --report " + report);
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream in(report);
  const Json j = Json::parse(in, nullptr, false);
  ASSERT_TRUE(j.is_object()) << "no report";
  ASSERT_EQ(j["reads"].size(), 6u) << j.dump();
  const int start = j["reads"][0]["value"].get<int>();
  // The pays as the scene sets them, so the sums below hold whatever the economy's tuning.
  const int stacked = j["reads"][1]["value"].get<int>(), washPay = j["reads"][2]["value"].get<int>(),
            deskPay = j["reads"][3]["value"].get<int>();
  ASSERT_GT(washPay, 0);
  ASSERT_GT(deskPay, 0);
  EXPECT_EQ(j["reads"][4]["value"], true) << "seated";
  // Let go by the chair at the scene root, then taken by the exit.
  EXPECT_EQ(j["reads"][5]["value"], false) << "gone through the exit";
  EXPECT_EQ(j["customers"]["served"], 1) << j["customers"].dump();
  EXPECT_EQ(j["customers"]["gone"], 1);
  // The stack by the chairs held some money at start, the wash paid into it, the desk into its own.
  EXPECT_EQ(j["moneyStackers"]["MoneyStack"], 0);
  EXPECT_EQ(j["moneyStackers"]["DeskMoney"], 0);
  EXPECT_EQ(j["balance"].get<int>() - start, stacked + washPay + deskPay) << j.dump();
  // The ledger saw the same: every unit collected was credited, nothing spent.
  EXPECT_EQ(j["ledger"]["start"], start);
  EXPECT_EQ(j["ledger"]["earned"], stacked + washPay + deskPay) << j["ledger"].dump();
  EXPECT_EQ(j["ledger"]["spentOnSites"], 0);
  EXPECT_EQ(j["ledger"]["spentOnUpgrades"], 0);
  ASSERT_EQ(j["timeline"].size(), 1u) << "a run under a minute has its start point only";
  EXPECT_EQ(j["timeline"][0]["balance"], start);
}

}  // namespace

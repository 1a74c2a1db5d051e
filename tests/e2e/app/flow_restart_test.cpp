// A restart in the middle of the endless flow, in the real executable: the bot plays five minutes,
// the game saves as it stops, and a second run on the same data folder goes on from there. The
// served count goes on from the saved one; nobody served before comes back to be served or to pay
// again (every pay of the second run has a customer who was restored served or seated in it); the
// placed customers taken in the first run stay away.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/key_value_store.hpp"
#include "tests/e2e/app/salon_process.hpp"
#include "tests/e2e/app/salon_scene.hpp"
#include "tests/support/test_world.hpp"

namespace {

using e2e::Json;

Json ReadJson(const std::string& file) {
  std::ifstream in(file);
  return Json::parse(in, nullptr, false);
}

Json ReadAt(const Json& report, double at, const std::string& what) {
  for (const Json& r : report["reads"])
    if (r["at"].get<double>() == at && r["path"] == what) return r["value"];
  return nullptr;
}

// The path of the scene object named `name`, from the root.
std::string PathOf(const Json& node, const std::string& name, const std::string& at = "") {
  const Json& list = node.contains("children") ? node["children"] : node.value("objects", Json::array());
  for (const Json& o : list) {
    const std::string here = at.empty() ? o.value("name", "") : at + "/" + o.value("name", "");
    if (o.value("name", "") == name) return here;
    if (std::string found = PathOf(o, name, here); !found.empty()) return found;
  }
  return {};
}

constexpr const char* kReception = "Salon/Reception:Cashier.customersServed";
constexpr const char* kAutoDesk = "Yard/DeskSite/Building/AutoDesk:Cashier.customersServed";

// Stopped at five minutes, and at odd moments before, each likely to leave customers carried,
// seated and in the desks' lines.
class FlowRestart : public ::testing::TestWithParam<int> {};

TEST_P(FlowRestart, TheServedCountGoesOnAndNobodyIsServedOrPaysTwice) {
  testing_support::TempFolder folder;
  const std::string first = folder.File("first.json"), second = folder.File("second.json");
  const e2e::RunResult a = e2e::Salon("--headless --autoplay --seconds " + std::to_string(GetParam()) +
                                      " --data-dir " + folder.path() + " --report " + first);
  ASSERT_EQ(a.status, 0) << a.output;
  const Json r1 = ReadJson(first);
  ASSERT_TRUE(r1.is_object());
  const int served1 = r1["customers"]["served"].get<int>();
  ASSERT_GT(served1, 5) << "the flow kept the bot busy";

  // What the first run left in the save: the desks' counts, the customers mid-visit, the placed
  // customers it took.
  int restoredServed = 0, restoredWaiting = 0;
  std::vector<std::string> taken;
  {
    auto store = engine::KeyValueStore::Open(folder.File("save.db"));
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("intReceptionServed") + store->GetInt("intAutoDeskServed"), served1);
    const int visits = store->GetInt("intCustomerFlowVisits");
    for (int i = 0; i < visits; ++i) {
      const std::string v = store->GetString("stringCustomerFlowVisit" + std::to_string(i));
      ASSERT_FALSE(v.empty()) << i;
      (v[0] == '1' ? restoredServed : restoredWaiting)++;
    }
    std::istringstream names(store->GetString("stringCustomerFlowTaken"));
    for (std::string n; std::getline(names, n);)
      if (!n.empty()) taken.push_back(n);
  }
  ASSERT_FALSE(taken.empty()) << "the bot took some of the placed customers";

  // The second run reads the desks and the taken customers at once, then plays two minutes.
  const Json scene = e2e::LoadSceneFile("salon");
  std::vector<std::string> paths;
  for (const std::string& n : taken) paths.push_back(PathOf(scene, n));
  std::string script = "[";
  for (const char* desk : {kReception, kAutoDesk})
    script += R"({"at": 0.3, "read": ")" + std::string(desk) + "\"},";
  for (const std::string& p : paths) {
    ASSERT_FALSE(p.empty());
    script += R"({"at": 0.3, "read": ")" + p + R"(.active"},)";
  }
  script += R"({"at": 119.5, "quit": true}])";
  const std::string scriptFile = folder.File("reads.json");
  std::ofstream(scriptFile) << script;
  const e2e::RunResult b = e2e::Salon("--headless --autoplay --seconds 120 --script " + scriptFile +
                                      " --data-dir " + folder.path() + " --report " + second);
  ASSERT_EQ(b.status, 0) << b.output;
  const Json r2 = ReadJson(second);
  ASSERT_TRUE(r2.is_object());
  const Json reception = ReadAt(r2, 0.3, kReception), autoDesk = ReadAt(r2, 0.3, kAutoDesk);
  ASSERT_TRUE(reception.is_number_integer()) << r2["reads"].dump();
  EXPECT_EQ(reception.get<int>() + (autoDesk.is_number_integer() ? autoDesk.get<int>() : 0), served1)
      << "the served count goes on from the saved one";
  for (const std::string& p : paths)
    EXPECT_EQ(ReadAt(r2, 0.3, p + ".active"), false) << p << " was taken in the first run";

  const int served2 = r2["customers"]["served"].get<int>();
  EXPECT_GT(served2, served1) << "customers keep coming after the restart";
  // Each pay of the second run is a customer restored served, or one seated in this run.
  EXPECT_LE(served2 - served1, restoredServed + r2["customers"]["seated"].get<int>())
      << restoredServed << " restored served, " << restoredWaiting << " restored waiting";
  EXPECT_EQ(r2["timeline"][0]["served"].get<int>(), served1);
}

INSTANTIATE_TEST_SUITE_P(StopTimes, FlowRestart, ::testing::Values(300, 137, 211));

}  // namespace

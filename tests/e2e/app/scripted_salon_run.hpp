#pragma once
// Runs of the real executable as a returning player, on one data folder kept across them: each Run
// writes its script, plays it headless on the shipped salon and hands back the report.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/e2e/app/salon_process.hpp"
#include "tests/e2e/app/salon_scene.hpp"
#include "tests/support/returning_player.hpp"
#include "tests/support/test_world.hpp"

namespace e2e {

class ScriptedSalonRun : public testing::Test {
 protected:
  void SetUp() override {
    scene = LoadSceneFile("salon");
    testing_support::MarkTutorialDone(folder.File("data"));
  }
  Json Run(const std::string& script) {
    const std::string file = folder.File("script-" + std::to_string(++runs) + ".json");
    const std::string report = folder.File("report-" + std::to_string(runs) + ".json");
    std::ofstream(file) << script;
    const RunResult r = Salon("--scene salon --headless --data-dir " + folder.File("data") + " --script " +
                              file + " --report " + report);
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream in(report);
    return in ? Json::parse(in, nullptr, false) : Json();
  }
  // What a "read" step of the script found at `at` on `path`; null when it read nothing there.
  static Json ReadAt(const Json& report, double at, const std::string& path) {
    for (const Json& r : report["reads"])
      if (r["at"] == at && r["path"] == path) return r.value("value", Json());
    return nullptr;
  }
  Json scene;
  testing_support::TempFolder folder;
  int runs = 0;
};

}  // namespace e2e

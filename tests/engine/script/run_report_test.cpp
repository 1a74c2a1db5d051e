// The report of a run: every key present, sections filled when it is built, reads in order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/script/run_report.hpp"

namespace {

using Json = nlohmann::json;

// Compares the whole object, so a missing key fails and so does an extra one.
TEST(RunReport, UnfilledSectionsKeepTheirDefaults) {
  engine::World world;
  world.Step(3);
  const Json report = engine::RunReport().Build(world, {});
  // The seconds entry is copied from the report, because exact equality on a computed double would
  // be brittle; its value is checked with a tolerance below. If the key were missing, the -1
  // fallback would make the comparison fail.
  Json expected = {
      {"frames", 3},
      {"seconds", report.value("seconds", -1.0)},
      {"balance", 0},
      {"moneyStackers", Json::object()},
      {"sites", Json::object()},
      {"upgrades", Json::object()},
      {"ceoTaskIndex", 0},
      {"tutorialStage", nullptr},
      {"customers", {{"served", 0}, {"gone", 0}}},
      {"analytics", Json::object()},
      {"reads", Json::array()},
  };
  EXPECT_EQ(report, expected);
  EXPECT_NEAR(report["seconds"].get<double>(), 3 * world.fixedStep, 1e-9);
}

TEST(RunReport, SectionsAreFilledWhenTheReportIsBuilt) {
  engine::World world;
  engine::RunReport report;
  int balance = 10;
  report.SetSection("balance", [&] { return Json(balance); });
  report.SetSection("analytics", [] { return Json{{"gameplayStarted", 1}}; });
  report.SetSection("frames", [] { return Json(-1); });  // the run's own entry stays
  report.SetSection("extra", [] { return Json("kept"); });
  // Changed after SetSection and before Build: a report of 250 rather than 10 shows that the
  // callback runs at build time.
  balance = 250;
  world.Step(2);
  const Json built = report.Build(world, {{0.5, "Player.active", true}, {1.0, "A:B.c", {{"x", 1}}}});
  EXPECT_EQ(built["balance"], 250);
  EXPECT_EQ(built["analytics"], (Json{{"gameplayStarted", 1}}));
  EXPECT_EQ(built["frames"], 2);
  // A section name outside the default set is added to the report as it is.
  EXPECT_EQ(built["extra"], "kept");
  EXPECT_EQ(built["reads"], Json::parse(R"([{"at": 0.5, "path": "Player.active", "value": true},
                                            {"at": 1.0, "path": "A:B.c", "value": {"x": 1}}])"));
}

TEST(RunReport, WritesTheFileOrSaysWhyNot) {
  // The process id keeps test processes running side by side from writing the same file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("salon-report-" + std::to_string(::getpid()) + ".json");
  const Json report = {{"frames", 7}, {"reads", Json::array()}};
  std::string error;
  ASSERT_TRUE(engine::RunReport::Write(file.string(), report, &error)) << error;
  std::ifstream in(file);
  EXPECT_EQ(Json::parse(in), report);
  std::filesystem::remove(file);

  // The parent directory does not exist, so opening the file for writing fails.
  EXPECT_FALSE(engine::RunReport::Write("/nonexistent/dir/r.json", report, &error));
  EXPECT_EQ(error, "/nonexistent/dir/r.json: cannot write the report");
}

TEST(RunReport, AReadHoldingACutCharacterIsWrittenWithAReplacement) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("salon-report-utf8-" + std::to_string(::getpid()) + ".json");
  // The value ends in the first two bytes of a three-byte UTF-8 character. The JSON library's
  // default dump throws on such text, so Write has to ask for replacement.
  const Json report = {
      {"reads", Json::array({{{"path", "T:Text.text"}, {"value", std::string("ab\xe2\x82")}}})}};
  std::string error;
  ASSERT_TRUE(engine::RunReport::Write(file.string(), report, &error)) << error;
  std::ifstream in(file);
  const Json back = Json::parse(in);
  // The two stray bytes become one U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(back["reads"][0]["value"], "ab\xef\xbf\xbd");
  std::filesystem::remove(file);
}

}  // namespace

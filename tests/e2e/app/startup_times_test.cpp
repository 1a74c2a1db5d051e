// --startup-times: a windowed run from the splash says when its first frame and the salon's first
// frame reached the window, counted from the start of the process; a headless run presents no
// frame and says nothing of the kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "tests/e2e/app/salon_process.hpp"
#include "tests/support/test_world.hpp"

namespace {

TEST(StartupTimes, AWindowedRunSaysWhenTheSplashAndThenTheSalonWereFirstShown) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  testing_support::TempFolder folder;
  const e2e::RunResult r =
      e2e::RunCommand("SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24' " + e2e::SalonBinary() +
                      " --startup-times --seconds 1 --data-dir " + folder.path());
  if (r.status != 0 && r.output.find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "no display";
  ASSERT_EQ(r.status, 0) << r.output;
  std::smatch first, salon;
  const std::regex firstLine(R"(salon: first frame presented ([0-9.]+) ms after start \(scene ([0-9]+)\))");
  const std::regex salonLine(
      R"(salon: first salon frame presented ([0-9.]+) ms after start \(frame ([0-9]+)\))");
  ASSERT_TRUE(std::regex_search(r.output, first, firstLine)) << r.output;
  ASSERT_TRUE(std::regex_search(r.output, salon, salonLine)) << r.output;
  EXPECT_EQ(first[2], "0") << "the splash is the first scene shown";
  EXPECT_GT(std::stoi(salon[2]), 1) << "the salon comes after the splash's frames";
  EXPECT_GT(std::stod(first[1]), 0.0);
  EXPECT_GE(std::stod(salon[1]), std::stod(first[1]));
  EXPECT_EQ(r.output.find("first frame presented", first.position(0) + first.length(0)), std::string::npos)
      << "said once only";
}

TEST(StartupTimes, AHeadlessRunPresentsNoFrameToTime) {
  testing_support::TempFolder folder;
  const e2e::RunResult r = e2e::Salon("--headless --startup-times --seconds 0.5 --data-dir " + folder.path());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("presented"), std::string::npos) << r.output;
}

}  // namespace

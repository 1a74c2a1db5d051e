// Pictures of a new game: the guide's speech box and the quest card are on screen at the start,
// the testers' button sits in the top-right corner of a testers' run only, and F1 opens the panel
// over the game.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "tests/e2e/app/salon_process.hpp"
#include "tests/support/test_world.hpp"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data{nullptr, stbi_image_free};
  // Red, green, blue of a pixel, 0..255.
  int Channel(int x, int y, int c) const { return data.get()[(static_cast<size_t>(y) * width + x) * 3 + c]; }
  int Brightness(int x, int y) const { return Channel(x, y, 0) + Channel(x, y, 1) + Channel(x, y, 2); }
  std::string Rgb(int x, int y) const {
    return std::to_string(Channel(x, y, 0)) + "," + std::to_string(Channel(x, y, 1)) + "," +
           std::to_string(Channel(x, y, 2));
  }
};

class GuidanceScreenshot : public testing::Test {
 protected:
  // A headless (offscreen) picture after `seconds` of a new game, with an optional script.
  bool Shoot(Picture& pic, double seconds, const std::string& script, const std::string& extra = "") {
    std::string args = extra + " --headless --seconds " + std::to_string(seconds) +
                       " --scene salon --data-dir " + folder.path() + "/" + std::to_string(++shots) +
                       " --screenshot " + folder.File("shot.png");
    if (!script.empty()) {
      std::ofstream(folder.File("s.json")) << script;
      args += " --script " + folder.File("s.json");
    }
    const e2e::RunResult r =
        e2e::RunCommand("env -u DISPLAY SDL_AUDIODRIVER=dummy " + e2e::SalonBinary() + " " + args);
    if (r.status != 0 && r.output.find("no display can be opened") != std::string::npos) return false;
    EXPECT_EQ(r.status, 0) << r.output;
    int n = 0;
    pic.data.reset(stbi_load(folder.File("shot.png").c_str(), &pic.width, &pic.height, &n, 3));
    EXPECT_TRUE(pic.data) << "no picture";
    return pic.data != nullptr;
  }
  testing_support::TempFolder folder;
  int shots = 0;
};

TEST_F(GuidanceScreenshot, TheWelcomeShowsTheSpeechBoxTheQuestPanelAndTheTestersButtonOnlyToTesters) {
  Picture pic, player;
  if (!Shoot(pic, 5, "", "--debug")) GTEST_SKIP() << "no offscreen display";
  ASSERT_EQ(pic.width, 1280);
  ASSERT_EQ(pic.height, 720);
  // The speech box: dark across the bottom middle, bright typed text inside it.
  EXPECT_LT(pic.Brightness(330, 620), 300) << pic.Rgb(330, 620);
  int textPixels = 0;
  for (int y = 530; y < 600; ++y)
    for (int x = 280; x < 1000; ++x) textPixels += pic.Brightness(x, y) > 600;
  EXPECT_GT(textPixels, 200) << "no typed speech in the box";
  // The quest card at the bottom left beside the guide's badge, between its line and its progress
  // bar (the salon there is far brighter); the top-left corner is the salon's own.
  EXPECT_LT(pic.Brightness(292, 680), 300) << pic.Rgb(292, 680);
  EXPECT_GT(pic.Brightness(160, 49), 500) << pic.Rgb(160, 49);
  // The testers' button: Dear ImGui's blue in the top-right corner.
  EXPECT_GT(pic.Channel(1232, 14, 2), pic.Channel(1232, 14, 0) + 20) << pic.Rgb(1232, 14);
  // A player's run: the salon's own colours there, no button.
  ASSERT_TRUE(Shoot(player, 5, ""));
  EXPECT_GT(player.Brightness(1232, 14), 600) << player.Rgb(1232, 14);
  EXPECT_LT(std::abs(player.Channel(1232, 14, 2) - player.Channel(1232, 14, 0)), 20) << player.Rgb(1232, 14);
}

TEST_F(GuidanceScreenshot, F1OpensTheTestersPanelOverTheGame) {
  Picture closed, open;
  if (!Shoot(closed, 2, "")) GTEST_SKIP() << "no offscreen display";
  ASSERT_TRUE(Shoot(open, 2, R"([{"at": 0.5, "key": "F1"}])"));
  // Inside the panel, right of its dial: the window's dark background instead of the salon.
  EXPECT_GT(closed.Brightness(700, 240), 300) << closed.Rgb(700, 240);
  EXPECT_LT(open.Brightness(700, 240), 120) << open.Rgb(700, 240);
}

}  // namespace

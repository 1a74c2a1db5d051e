// What a session sounds like, read back from SDL's disk audio driver (32-bit float stereo at
// 48 kHz) of a windowed run under a virtual display: music and room sound fill the session from
// its first second, and the player's two volume settings silence what they name, run after run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/app/salon_process.hpp"
#include "tests/support/returning_player.hpp"
#include "tests/support/test_world.hpp"

namespace {

// Loudness of each 10 ms window, dB of the RMS over both channels.
std::vector<double> WindowLevels(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<float> samples;
  float s = 0;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
  constexpr size_t kWindow = 480 * 2;
  std::vector<double> levels;
  for (size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
    double sum = 0;
    for (size_t i = at; i < at + kWindow; ++i) sum += double(samples[i]) * samples[i];
    levels.push_back(10.0 * std::log10(sum / kWindow + 1e-20));
  }
  return levels;
}

// Share of the windows from `fromSeconds` on that are louder than `db`.
double ShareLouder(const std::vector<double>& levels, double fromSeconds, double db) {
  size_t loud = 0, counted = 0;
  for (size_t i = static_cast<size_t>(fromSeconds * 100); i < levels.size(); ++i, ++counted)
    loud += levels[i] > db;
  return counted ? static_cast<double>(loud) / counted : 0.0;
}

// Seconds into the recording of the first window louder than `db`; the length when none is.
double FirstLouder(const std::vector<double>& levels, double db) {
  size_t i = 0;
  while (i < levels.size() && levels[i] <= db) ++i;
  return static_cast<double>(i) / 100.0;
}

// The share over the last `seconds`. A scripted run steps game time by a fixed step while the
// device plays in real time, so on a busy machine a step at 0.3 s of game time lands later in the
// sound: the end of the run is where a setting has surely taken hold.
double ShareLouderAtTheEnd(const std::vector<double>& levels, double seconds, double db) {
  const double length = static_cast<double>(levels.size()) / 100.0;
  return ShareLouder(levels, std::max(0.0, length - seconds), db);
}

class SoundRun : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    testing_support::MarkTutorialDone(folder.path());
  }
  // A windowed run of `seconds` heard through the disk driver; false when no window opens here.
  bool Listen(double seconds, const std::string& script, std::vector<double>& levels) {
    const std::string raw = folder.File("heard-" + std::to_string(++runs) + ".raw");
    std::string args = " --scene salon --seconds " + std::to_string(seconds) + " --data-dir " + folder.path();
    if (!script.empty()) {
      std::ofstream(folder.File("s.json")) << script;
      args += " --script " + folder.File("s.json");
    }
    const e2e::RunResult r =
        e2e::RunCommand("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw +
                        " xvfb-run -a -s '-screen 0 1280x720x24' " + e2e::SalonBinary() + args);
    if (r.status != 0 && r.output.find("cannot open a window") != std::string::npos) return false;
    EXPECT_EQ(r.status, 0) << r.output;
    levels = WindowLevels(raw);
    EXPECT_GT(levels.size(), static_cast<size_t>(seconds * 80)) << "the run wrote too little sound";
    return true;
  }
  testing_support::TempFolder folder;
  int runs = 0;
};

TEST_F(SoundRun, MusicAndTheRoomFillTheSessionFromItsStart) {
  std::vector<double> levels;
  if (!Listen(4, "", levels)) GTEST_SKIP() << "no display here";
  // The device may open a moment before the first frame; from the first sound on there is no gap.
  const double start = FirstLouder(levels, -50.0);
  EXPECT_LT(start, 1.0) << "no sound in the first second";
  EXPECT_GT(ShareLouder(levels, start, -50.0), 0.99) << "silent stretches in a plain session";
}

// Each setting silences its own channel (music, or the room and every effect) and the other plays
// on; the choice is kept in the save, so the next run starts with it.
TEST_F(SoundRun, VolumeSettingsSilenceTheirChannelAndAreKept) {
  struct Case {
    const char* name;
    float music, effects;
    bool heard;
  };
  const Case cases[] = {{"music off", 0, 1, true}, {"effects off", 1, 0, true}, {"both off", 0, 0, false}};
  for (const Case& c : cases) {
    const std::string script =
        R"([{"at": 0.3, "invoke": "Canvas/Sound:SoundSettings", "call": "SetMusicVolume", "arg": )" +
        std::to_string(c.music) +
        R"(}, {"at": 0.3, "invoke": "Canvas/Sound:SoundSettings", "call": "SetEffectsVolume", "arg": )" +
        std::to_string(c.effects) + "}]";
    std::vector<double> levels;
    if (!Listen(3, script, levels)) GTEST_SKIP() << "no display here";
    if (c.heard)
      EXPECT_GT(ShareLouderAtTheEnd(levels, 1.0, -50.0), 0.99) << c.name;
    else
      EXPECT_EQ(ShareLouderAtTheEnd(levels, 1.0, -90.0), 0.0) << c.name;
  }
  // The last case's settings are in the save: this run is silent from its very start (they apply
  // as the scene loads, before the loops start).
  std::vector<double> levels;
  ASSERT_TRUE(Listen(2, "", levels));
  EXPECT_EQ(ShareLouder(levels, 0.0, -90.0), 0.0) << "the saved settings were not kept";
}

}  // namespace

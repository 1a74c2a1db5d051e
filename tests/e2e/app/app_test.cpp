// The salon executable from the outside: exit status and the one message it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/storage/key_value_store.hpp"
#include "tests/e2e/app/salon_process.hpp"
#include "tests/support/test_world.hpp"

using e2e::RunResult;
using e2e::Salon;

TEST(App, HeadlessRunOfTheGameSceneEndsCleanly) {
  testing_support::TempFolder data;
  RunResult r = Salon("--headless --seconds 1 --data-dir " + data.path());
  EXPECT_EQ(r.status, 0) << r.output;
  // The splash scene loaded the salon and the focus loss before quit saved the session.
  auto store = engine::KeyValueStore::Open(data.File("save.db"));
  ASSERT_NE(store, nullptr);
}

TEST(App, BadInputGivesOneClearMessageAndAFailingStatus) {
  testing_support::TempFolder data;
  std::ofstream(data.File("broken.json"))
      << R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
  struct Case {
    std::string args;
    std::string words;
  } cases[] = {
      {"--no-such-flag", "no-such-flag"},
      {"--seconds soon", "seconds"},
      {"--headless --seconds 1 --data-dir " + data.path() + " --scene " + data.File("broken.json"),
       "unknown component type 'Nope'"},
      {"--headless --seconds 1 --data-dir " + data.path() + " --scene nowhere", "no scene named 'nowhere'"},
  };
  for (const Case& c : cases) {
    RunResult r = Salon(c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.output.find(c.words), std::string::npos) << c.args << "\n" << r.output;
  }
}

// Values that are no length of play, an empty scene name and a report that would land on a
// folder stop the run before it starts: one short line naming the flag, a failing status, and
// no save made. (NaN seconds used to run for ever; a negative count printed a 300-digit range.)
TEST(App, FlagValuesTheRunCannotUseStopItBeforeItStarts) {
  testing_support::TempFolder data;
  std::filesystem::create_directories(data.File("folder"));
  const std::string common = " --headless --data-dir " + data.File("save");
  struct Case {
    std::string args;
    std::string words;
  } cases[] = {
      {"--seconds -1", "--seconds"},
      {"--seconds nan", "--seconds"},
      {"--seconds NaN", "--seconds"},
      {"--seconds inf", "--seconds"},
      {"--seconds -inf", "--seconds"},
      {"--seconds 1e400", "--seconds"},
      {"--seconds=-0.5", "--seconds"},
      {"--scene ''", "--scene"},
      {"--seconds 1 --report " + data.File("folder"), data.File("folder")},
      {"--seconds 1 --chart " + data.File("folder"), data.File("folder")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The timeout only bounds a regression.
    const RunResult r = e2e::RunCommand("env -u DISPLAY SDL_AUDIODRIVER=dummy timeout 60 " +
                                        e2e::SalonBinary() + common + " " + c.args);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.status, 124) << "still running at the timeout";
    EXPECT_NE(r.output.find(c.words), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
    EXPECT_LT(r.output.size(), 200u) << r.output;
    EXPECT_FALSE(std::filesystem::exists(data.File("save"))) << "nothing saved";
  }
}

// A save that is not one is moved aside, byte for byte, and the game starts fresh; a data folder
// that cannot hold a save stops the run. Either way the player reads it once, not once from the
// store and again from the game.
TEST(App, ABrokenSaveOrDataFolderIsSaidOnce) {
  testing_support::TempFolder data;
  const std::string garbage = "not a saved game, but somebody's bytes";
  std::filesystem::create_directories(data.File("broken"));
  std::ofstream(data.File("broken/save.db")) << garbage;
  std::ofstream(data.File("a-file")) << "x";
  struct Case {
    std::string folder;
    int status;
    std::string words;
  } cases[] = {
      {data.File("broken"), 0, "was not usable"},
      {data.File("a-file"), 1, data.File("a-file/save.db")},
      {data.File("broken/save.db.corrupt-1"), 1, data.File("broken/save.db.corrupt-1/save.db")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const RunResult r = Salon("--headless --seconds 1 --data-dir " + c.folder);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.words), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
  }
  std::ifstream aside(data.File("broken/save.db.corrupt-1"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), garbage);
  EXPECT_NE(engine::KeyValueStore::Open(data.File("broken/save.db")), nullptr) << "a fresh save in its place";
}

namespace {
int Occurrences(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
  return n;
}
}  // namespace

// The splash loads the salon in the background; a salon that cannot load used to leave the run on
// the splash for ever (and, with --seconds, print its message twice).
TEST(App, AGameplaySceneThatCannotLoadEndsTheRunWithOneMessage) {
  testing_support::TempFolder data;
  const std::string assets = data.File("assets");
  std::filesystem::copy(testing_support::AssetsFolder(), assets, std::filesystem::copy_options::recursive);
  std::ofstream(assets + "/scenes/salon.json", std::ios::trunc)
      << R"({"objects": [{"name": "A", "components": [{"type": "NoSuchComponent"}]}]})";
  for (const std::string seconds : {"", "--seconds 30"}) {
    SCOPED_TRACE(seconds);
    // The timeout only bounds a regression; a good run ends within the splash's first seconds.
    RunResult r =
        e2e::RunCommand("env -u DISPLAY SDL_AUDIODRIVER=dummy SALON_ASSETS=" + assets + " timeout 120 " +
                        e2e::SalonBinary() + " --headless " + seconds + " --data-dir " + data.path());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(Occurrences(r.output, "unknown component type 'NoSuchComponent'"), 1) << r.output;
    EXPECT_NE(r.output.find("salon.json: at /objects/0/components/0/type"), std::string::npos) << r.output;
  }
}

// A window on SDL's offscreen or dummy driver shows nothing: a windowed run there stops at once.
TEST(App, AWindowedRunWithoutADisplayStopsWithOneLine) {
  testing_support::TempFolder data;
  const std::string expected =
      "salon: no display to open a window on; run with --headless (add --seconds N, --script FILE or "
      "--autoplay)\n";
  for (const std::string env : {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                                "SDL_VIDEODRIVER=offscreen", "SDL_VIDEODRIVER=dummy"}) {
    SCOPED_TRACE(env);
    RunResult r = e2e::RunCommand("env " + env + " SDL_AUDIODRIVER=dummy timeout 120 " + e2e::SalonBinary() +
                                  " --seconds 1 --data-dir " + data.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, expected);
  }
}

// When the game saves by itself: every few seconds of play, at once after a milestone, before a
// scene swap, on a terminating signal; and when it must not (the store was cleared under it).
#include <gtest/gtest.h>

#include <signal.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/app/app_loop.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/storage/key_value_store.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using game::SaveLoadHandler;
using game::SaveSystemManager;
using testing_support::TestWorld;

namespace {

struct Tally : Component, game::ISaveable {
  int value = 0;
  void Save() override { SaveSystemManager::SaveField(gameObject().name + "tally", value); }
  void Load() override { value = SaveSystemManager::LoadField(gameObject().name + "tally", value); }
};

// What the tutorial does as its last stage ends: its own value written at once, and a save asked
// for; `balance` moves in the same frame, as the stage's reward would.
struct Finisher : Component {
  Ref<Tally> balance;
  bool due = false;
  void OnUpdate() override {
    if (!due) return;
    due = false;
    if (Tally* b = balance.Get()) b->value += 50;
    SaveSystemManager::SaveField("tutorial", -1);
    SaveLoadHandler::SaveSoon();
  }
};

void RegisterTally() {
  static bool done = false;
  if (done) return;
  RegisterComponent<Tally>("AutosaveTally").Field("value", &Tally::value);
  done = true;
}

// A scene of a tally and a handler: one run of the game on the test's store.
struct Scene {
  explicit Scene(TestWorld& t, const std::string& name = "Balance")
      : tally(t->CreateObject(name).AddComponent<Tally>()),
        handler(t->CreateObject("SaveLoadHandler").AddComponent<SaveLoadHandler>()) {}
  Tally& tally;
  SaveLoadHandler& handler;
};

// What a second connection sees: only what was committed.
int Committed(KeyValueStore& store, const std::string& key) {
  auto other = KeyValueStore::Open(store.filePath());
  return other ? other->GetInt(key, -99) : -100;
}

}  // namespace

TEST(Autosave, SavesEveryTenSecondsOfPlayAndCommitsInThatFrame) {
  TestWorld t;
  Scene s(t);
  t.Step();
  s.tally.value = 7;
  t.Advance(9.9);
  EXPECT_FALSE(t.store().HasKey("intBalancetally")) << "saved before ten seconds of play";
  t.Advance(0.2);
  EXPECT_EQ(Committed(t.store(), "intBalancetally"), 7);
  EXPECT_NEAR(t.store().GetFloat("floatplayTime", 0), 10.0f, 0.05f);
  s.tally.value = 8;
  t.Advance(9.5);
  EXPECT_EQ(Committed(t.store(), "intBalancetally"), 7);
  t.Advance(0.6);
  EXPECT_EQ(Committed(t.store(), "intBalancetally"), 8);
  // A focus loss saves too, and the ten seconds count from it.
  s.tally.value = 9;
  t.Advance(4);
  t->PostFocus(false);
  t.Step();
  EXPECT_EQ(Committed(t.store(), "intBalancetally"), 9);
  s.tally.value = 10;
  t.Advance(9.8);
  EXPECT_EQ(Committed(t.store(), "intBalancetally"), 9);
}

// The tutorial's end used to be written alone, at once: a kill before the next focus loss left a
// store that said "tutorial done" next to the balance of the game's first second.
TEST(Autosave, AMilestoneSavesTheWholeGameInTheCommitOfItsFrame) {
  TestWorld t;
  Scene s(t);
  Finisher& f = t->CreateObject("Tutorial").AddComponent<Finisher>();
  f.balance = &s.tally;
  t.Step();
  s.tally.value = 100;
  t.Advance(3);
  ASSERT_FALSE(t.store().HasKey("inttutorial"));
  f.due = true;
  t.Step();
  EXPECT_FALSE(t.store().hasPendingChanges()) << "the milestone's save waits for a later commit";
  EXPECT_EQ(Committed(t.store(), "inttutorial"), -1);
  EXPECT_EQ(Committed(t.store(), "intBalancetally"), 150) << "the tutorial's end was written alone";
}

TEST(Autosave, ClearingTheStoreIsWholeUntilTheNextSceneStarts) {
  TestWorld t;
  t.store().SetInt("intBalancetally", 40);
  t.store().SetInt("inttutorial", -1);
  t.store().Commit();
  {
    Scene s(t);
    t.Step();
    ASSERT_EQ(s.tally.value, 40);
    SaveSystemManager::ClearAllData();
    s.tally.value = 41;
    t.Advance(25);                                 // two autosaves' worth
    SaveSystemManager::SaveField("tutorial", -1);  // a direct write (the tutorial's end)
    SaveLoadHandler::SaveSoon();
    t->PostFocus(false);  // and the quit's focus loss
    t.Step();
    EXPECT_FALSE(t.store().HasKey("intBalancetally")) << "the running game wrote its old state back";
    EXPECT_FALSE(t.store().HasKey("inttutorial"));
    EXPECT_FALSE(t.store().HasKey("stringsavedAt"));
    EXPECT_FALSE(t.store().hasPendingChanges());
  }
  // The scene goes; the next one starts a new game and saves it.
  t->UnloadScene();
  t.Step();
  Scene next(t);
  t.Step();
  EXPECT_EQ(next.tally.value, 0);
  next.tally.value = 5;
  t->PostFocus(false);
  t.Step();
  EXPECT_EQ(Committed(t.store(), "intBalancetally"), 5);
}

// The debug panel's reload and its test drive swap the scene without a focus loss.
TEST(Autosave, ASceneSwapSavesAndCommitsTheSceneItReplaces) {
  RegisterTally();
  TestWorld t;
  testing_support::TempFolder folder;
  const std::string salon = folder.File("salon.json"), drive = folder.File("drive.json");
  std::ofstream(salon) << R"({"objects": [{"name": "Balance", "components": [{"type": "AutosaveTally"}]},
                                          {"name": "Saver", "components": [{"type": "SaveLoadHandler"}]}]})";
  std::ofstream(drive) << R"({"objects": [{"name": "Car"}]})";
  SceneManager& scenes = t->Service<SceneManager>();
  std::string error;
  ASSERT_TRUE(scenes.LoadScene(salon, &error)) << error;
  t.Step();
  t->Find("Balance")->GetComponent<Tally>()->value = 405;
  t.Advance(2);
  ASSERT_TRUE(scenes.LoadScene(drive, &error)) << error;
  EXPECT_EQ(Committed(t.store(), "intBalancetally"), 405);
  t.Step();
  ASSERT_TRUE(scenes.LoadScene(salon, &error)) << error;
  t.Step(2);
  EXPECT_EQ(t->Find("Balance")->GetComponent<Tally>()->value, 405)
      << "the reloaded salon lost what was played";
}

// Each signal ends the run as a closed window does: the focus loss saves, the loop returns.
TEST(Autosave, TerminatingSignalsSaveAndEndTheRun) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    struct sigaction before {};
    sigaction(sig, nullptr, &before);
    TestWorld t;
    Scene s(t);
    InstallQuitSignals();
    t.Step();
    s.tally.value = 33;
    bool raised = false;
    const long frames = RunHeadless(t.world(), 60.0, [&] {
      if (!raised && t->time.unscaledTime > 1.0) {
        raised = true;
        raise(sig);
      }
    });
    sigaction(sig, &before, nullptr);
    EXPECT_LT(frames, 2 * 80 + 3) << "the run went on after the signal";
    EXPECT_TRUE(t->quitRequested());
    EXPECT_EQ(Committed(t.store(), "intBalancetally"), 33);
  }
}

// A library that ends the process from inside a frame (Xlib's default error handler exits when
// the window is destroyed under the game) never returns to the loop: the session since the last
// autosave is saved on the way out all the same. Once the loop is over, an exit saves nothing more.
TEST(Autosave, ALibraryEndingTheProcessMidRunStillSaves) {
  testing_support::TempFolder folder;
  const std::string path = folder.File("save.db");
  // The child opens its own connection: none is carried over the fork.
  const auto playThenExit = [&](bool loopOver) {
    auto store = KeyValueStore::Open(path);
    TestWorld t(store.get());
    Scene s(t);
    t.Step();
    s.tally.value = 41;
    RunHeadless(t.world(), 60.0, [&] {
      if (t->time.unscaledTime < 1.0) return;
      if (!loopOver) std::exit(3);
      RequestAppQuit(t.world());
    });
    s.tally.value = 42;
    std::exit(4);
  };
  EXPECT_EXIT(playThenExit(false), testing::ExitedWithCode(3), "");
  EXPECT_EQ(KeyValueStore::Open(path)->GetInt("intBalancetally", -1), 41) << "the exit lost the session";
  std::filesystem::remove(path);
  EXPECT_EXIT(playThenExit(true), testing::ExitedWithCode(4), "");
  EXPECT_EQ(KeyValueStore::Open(path)->GetInt("intBalancetally", -1), 41)
      << "the quit saved 41; an exit after the loop saves nothing more";
}

namespace {
class ErrorCount : public spdlog::sinks::base_sink<std::mutex> {
 public:
  int errors = 0;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (msg.level >= spdlog::level::err) ++errors;
  }
  void flush_() override {}
};
}  // namespace

// Another program holds the file's write lock (as a full disk refuses the write): the game says
// so once, keeps playing and keeps the newest values for the commit that works.
TEST(Autosave, AFailedAutosaveIsSaidOnceAndRetriedWhileTheGameGoesOn) {
  TestWorld t;
  Scene s(t);
  t.Step();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(t.store().filePath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto sink = std::make_shared<ErrorCount>();
  auto logger = spdlog::default_logger();
  logger->sinks().push_back(sink);
  s.tally.value = 1;
  t.Advance(12);
  s.tally.value = 2;
  t.Advance(12);
  logger->sinks().pop_back();
  EXPECT_EQ(sink->errors, 1) << "a failing store must be named once, not every frame";
  EXPECT_TRUE(t.store().hasPendingChanges());
  EXPECT_GE(t->time.unscaledTime, 24.0) << "the game stopped";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  t.Advance(1.1);  // the retry
  EXPECT_FALSE(t.store().hasPendingChanges());
  EXPECT_EQ(Committed(t.store(), "intBalancetally"), 2);
}

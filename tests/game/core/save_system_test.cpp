#include <gtest/gtest.h>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <mutex>

#include "engine/app/app_loop.hpp"
#include "engine/storage/key_value_store.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using game::SaveSystemManager;
using testing_support::TestWorld;

// SaveField and LoadField refuse to compile for a type the store cannot hold (their static_asserts
// test these concepts): a double or an enum would otherwise be saved as nothing at all.
enum class Shade { Light, Dark };
static_assert(game::SaveableValue<int> && game::SaveableValue<float> && game::SaveableValue<bool> &&
              game::SaveableValue<const char*> && game::SaveableValue<std::string> &&
              game::SaveableValue<Vec2> && game::SaveableValue<Vec3>);
static_assert(!game::SaveableValue<double> && !game::SaveableValue<long> && !game::SaveableValue<Shade> &&
              !game::SaveableValue<std::vector<int>>);
static_assert(game::LoadableValue<std::string> && !game::LoadableValue<const char*> &&
              !game::LoadableValue<double>);

TEST(SaveSystemManager, KeySchemePutsTheTypeNameInFront) {
  TestWorld t;
  SaveSystemManager::SaveField("money", 5);
  SaveSystemManager::SaveField("money", true);  // same key, other type: no collision
  SaveSystemManager::SaveField("speed", 2.5f);
  SaveSystemManager::SaveField("name", std::string("Ana"));
  SaveSystemManager::SaveField("Stack" + std::string("money"), 120);
  SaveSystemManager::SaveField("Speed" + std::string("_upgrade"), 2);
  SaveSystemManager::SaveField("pos", Vec3(1, 2, 3));
  SaveSystemManager::SaveField("uv", Vec2(4, 5));
  KeyValueStore& s = t.store();
  EXPECT_EQ(s.GetInt("intmoney", -1), 5);
  EXPECT_EQ(s.GetInt("boolmoney", -1), 1);
  EXPECT_FLOAT_EQ(s.GetFloat("floatspeed", -1), 2.5f);
  EXPECT_EQ(s.GetString("stringname", ""), "Ana");
  EXPECT_EQ(s.GetInt("intStackmoney", -1), 120);
  EXPECT_EQ(s.GetInt("intSpeed_upgrade", -1), 2);
  EXPECT_FLOAT_EQ(s.GetFloat("pos_x", 0), 1);
  EXPECT_FLOAT_EQ(s.GetFloat("pos_y", 0), 2);
  EXPECT_FLOAT_EQ(s.GetFloat("pos_z", 0), 3);
  EXPECT_FLOAT_EQ(s.GetFloat("uv_y", 0), 5);
  EXPECT_FALSE(s.HasKey("pos"));
  EXPECT_EQ(SaveSystemManager::LoadField("money", 0), 5);
  EXPECT_EQ(SaveSystemManager::LoadField("pos", Vec3(0)), Vec3(1, 2, 3));
}

TEST(SaveSystemManager, LoadsDefaultsAndReadsAnyNonZeroIntAsTrue) {
  TestWorld t;
  EXPECT_EQ(SaveSystemManager::LoadField("absent", 42), 42);
  EXPECT_EQ(SaveSystemManager::LoadField("absent", true), true);
  EXPECT_EQ(SaveSystemManager::LoadField("absent", Vec3(7, 8, 9)), Vec3(7, 8, 9));
  t.store().SetInt("boolk", 7);
  EXPECT_TRUE(SaveSystemManager::LoadField("k", false));
  SaveSystemManager::saveSystemEnabled = false;
  SaveSystemManager::SaveField("off", 3);
  EXPECT_EQ(SaveSystemManager::LoadField("k", false), false);  // disabled: the default
  SaveSystemManager::saveSystemEnabled = true;
  EXPECT_FALSE(t.store().HasKey("intoff"));
}

namespace {
struct Counter : Component, game::ISaveable {
  int value = 0;
  int saves = 0;
  int loads = 0;
  int valueAtStart = -1;
  void OnStart() override { valueAtStart = value; }
  void Save() override {
    ++saves;
    SaveSystemManager::SaveField(gameObject().name + "count", value);
  }
  void Load() override {
    ++loads;
    value = SaveSystemManager::LoadField(gameObject().name + "count", value);
  }
};
}  // namespace

TEST(SaveLoadHandler, LoadsAtStartSavesOnFocusLossAndLoadsALateSaveableWhenItWakes) {
  TestWorld t;
  ASSERT_TRUE(game::DataManager::GetSettings()->enableSaving);
  t.store().SetInt("intActivecount", 11);
  t.store().SetInt("intHiddencount", 22);
  t.store().SetInt("intNevercount", 33);
  GameObject& active = t->CreateObject("Active");
  Counter& a = active.AddComponent<Counter>();
  GameObject& hidden = t->CreateObject("Hidden");
  Counter& h = hidden.AddComponent<Counter>();
  hidden.SetActive(false);
  GameObject& shed = t->CreateObject("Shed");
  Counter& n = t->CreateObject("Never", &shed.transform()).AddComponent<Counter>();
  shed.SetActive(false);
  t->CreateObject("Handler").AddComponent<game::SaveLoadHandler>();
  t.Step();
  EXPECT_EQ(a.value, 11);
  EXPECT_EQ(h.loads, 0) << "loaded before it was ever active";
  t.Step(3);
  EXPECT_EQ(h.loads, 0);

  hidden.SetActive(true);  // built, say, long after the start
  t.Step();
  EXPECT_EQ(h.loads, 1);
  EXPECT_EQ(h.value, 22);
  EXPECT_EQ(h.valueAtStart, 22) << "its start hook saw the value from before the load";
  a.value = 12;
  h.value = 99;
  t->PostFocus(false);
  t.Step();
  t->PostFocus(true);
  t.Step();
  hidden.SetActive(false);  // hidden again: still one of the saved
  h.value = 98;
  t->PostFocus(false);
  t.Step();
  EXPECT_EQ(a.saves, 2);  // every focus loss saves again, under the same keys
  EXPECT_EQ(h.saves, 2);
  EXPECT_EQ(h.loads, 1);
  EXPECT_EQ(t.store().GetInt("intActivecount", 0), 12);
  EXPECT_EQ(t.store().GetInt("intHiddencount", 0), 98);
  EXPECT_EQ(n.loads + n.saves, 0) << "never active: never handled";
  EXPECT_EQ(t.store().GetInt("intNevercount", 0), 33);
}

// An object woken by a frame's own hooks (a site built by a routine) is loaded in that frame,
// before its start hook runs in the next.
TEST(SaveLoadHandler, ASaveableWokenFromAFrameTickIsLoadedBeforeItsStartHook) {
  struct Builder : Component {
    Ref<GameObject> building;
    int wakeAtFrame = 0;
    int frames = 0;
    void OnUpdate() override {
      if (++frames == wakeAtFrame && building) building->SetActive(true);
    }
  };
  TestWorld t;
  t.store().SetInt("intSitecount", 40);
  GameObject& site = t->CreateObject("Site");
  Counter& c = site.AddComponent<Counter>();
  site.SetActive(false);
  Builder& b = t->CreateObject("Builder").AddComponent<Builder>();
  b.building = &site;
  b.wakeAtFrame = 3;
  t->CreateObject("Handler").AddComponent<game::SaveLoadHandler>();
  t.Step(5);
  EXPECT_EQ(c.loads, 1);
  EXPECT_EQ(c.valueAtStart, 40);
}

// The tutorial removes itself once done; what it was is still saved at every later focus loss,
// so keys lost from the store since are written back.
TEST(SaveLoadHandler, ASaveableDestroyedAfterTheLoadIsStillSavedWithItsLastValues) {
  enum class Removal { Object, Parent, ComponentOnly };
  for (Removal removal : {Removal::Object, Removal::Parent, Removal::ComponentOnly}) {
    SCOPED_TRACE(static_cast<int>(removal));
    TestWorld t;
    t.store().SetInt("intTutorialcount", 2);
    GameObject& root = t->CreateObject("Guide");
    GameObject& go = t->CreateObject("Tutorial", &root.transform());
    Counter& c = go.AddComponent<Counter>();
    Counter& other = t->CreateObject("Stack").AddComponent<Counter>();
    t->CreateObject("Handler").AddComponent<game::SaveLoadHandler>();
    t.Step();
    ASSERT_EQ(c.value, 2);
    c.value = -1;  // done
    if (removal == Removal::Object) t->Destroy(go);
    if (removal == Removal::Parent) t->Destroy(root);
    if (removal == Removal::ComponentOnly) t->Destroy(c);
    t.Step();
    other.value = 7;
    t.store().DeleteKey("intTutorialcount");
    t.store().DeleteKey("intStackcount");
    for (int pass = 0; pass < 2; ++pass) {
      t->PostFocus(false);
      t.Step();
      t->PostFocus(true);
      t.Step();
      EXPECT_EQ(t.store().GetInt("intTutorialcount", 99), -1) << "pass " << pass;
      EXPECT_EQ(t.store().GetInt("intStackcount", 99), 7);
    }
  }
}

// A saveable destroyed before it ever woke was never loaded, so it is never saved either.
TEST(SaveLoadHandler, ASaveableDestroyedBeforeItWokeIsNeverSaved) {
  TestWorld t;
  GameObject& go = t->CreateObject("Site");
  go.AddComponent<Counter>();
  go.SetActive(false);
  t->CreateObject("Handler").AddComponent<game::SaveLoadHandler>();
  t.Step();
  t->Destroy(go);
  t.Step();
  t->PostFocus(false);
  t.Step();
  EXPECT_FALSE(t.store().HasKey("intSitecount"));
}

TEST(SaveLoadHandler, ValuesCommittedAtFrameEndSurviveAKill) {
  testing_support::TempFolder folder;
  const std::string path = folder.File("save.db");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = KeyValueStore::Open(path);
    if (!store) _exit(3);
    TestWorld t(store.get());
    for (int frame = 0; frame < 50; ++frame) {
      SaveSystemManager::SaveField("frame" + std::to_string(frame), frame * 10);
      t.Step();  // the frame's end commits
    }
    SaveSystemManager::SaveField("uncommitted", 1);
    raise(SIGKILL);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  std::string message;
  auto store = KeyValueStore::Open(path, &message);
  ASSERT_NE(store, nullptr) << message;
  EXPECT_TRUE(store->lastWarning().empty()) << store->lastWarning();
  for (int frame = 0; frame < 50; ++frame)
    EXPECT_EQ(store->GetInt("intframe" + std::to_string(frame), -1), frame * 10);
  EXPECT_FALSE(store->HasKey("intuncommitted"));
}

// A desktop window closed while it has focus must not lose the session: the app delivers a focus
// loss before the quit, and the handler saves on that focus loss as it always does.
TEST(SaveLoadHandler, QuitDeliversFocusLossSoTheNextStartLoadsWhatWasPlayed) {
  testing_support::TempFolder folder;
  auto store = KeyValueStore::Open(folder.File("save.db"));
  ASSERT_NE(store, nullptr);
  {
    TestWorld first(store.get());
    Counter& c = first->CreateObject("Shop").AddComponent<Counter>();
    first->CreateObject("Handler").AddComponent<game::SaveLoadHandler>();
    first.Step();
    c.value = 37;  // played
    engine::RequestAppQuit(first.world());
    const long frames = engine::RunHeadless(first.world(), 10.0);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(c.saves, 1);
  }
  TestWorld second(store.get());
  Counter& c = second->CreateObject("Shop").AddComponent<Counter>();
  second->CreateObject("Handler").AddComponent<game::SaveLoadHandler>();
  second.Step();
  EXPECT_EQ(c.value, 37);
}

TEST(SaveLoadHandler, AHeadlessRunThatEndsByTimeQuitsLikeAWindowClose) {
  TestWorld t;
  Counter& c = t->CreateObject("Shop").AddComponent<Counter>();
  t->CreateObject("Handler").AddComponent<game::SaveLoadHandler>();
  c.value = 5;
  engine::RunHeadless(t.world(), 0.5);
  EXPECT_TRUE(t->quitRequested());
  EXPECT_EQ(c.saves, 1);
  EXPECT_EQ(t.store().GetInt("intShopcount", 0), 5);
}

// A destroy lands only at the frame's end: a saveable destroyed between frames still plays through
// that frame (a stack is still paid into), and what it had at the end is what stays saved.
TEST(SaveLoadHandler, ASaveableDestroyedBetweenFramesIsSavedWithWhatItHadAtTheEnd) {
  struct LatePayer : Component {
    Ref<Counter> counter;
    void OnUpdate() override {
      if (counter) counter->value += 5;
    }
  };
  TestWorld t;
  GameObject& go = t->CreateObject("Stack");
  Counter& c = go.AddComponent<Counter>();
  t->CreateObject("Payer").AddComponent<LatePayer>().counter = &c;
  t->CreateObject("Handler").AddComponent<game::SaveLoadHandler>();
  t.Step(2);
  const int before = c.value;
  t->Destroy(go);
  t.Step();  // its last frame: paid once more
  t->PostFocus(false);
  t.Step();
  EXPECT_EQ(t.store().GetInt("intStackcount", -1), before + 5);
}

namespace {
class ErrorLog : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> errors;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (msg.level >= spdlog::level::err) errors.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}
};
}  // namespace

// Two saveables under one name (or a copy made before the handler started) load one value and
// keep one: the designer hears about it once, with both objects and the key, and saving goes on.
TEST(SaveLoadHandler, TwoSaveablesWritingOneKeyAreNamedInOneError) {
  auto sink = std::make_shared<ErrorLog>();
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("save", sink));
  TestWorld t;
  GameObject& salon = t->CreateObject("Salon");
  Counter& a = t->CreateObject("Stack", &salon.transform()).AddComponent<Counter>();
  GameObject& yard = t->CreateObject("Yard");
  Counter& b = t->CreateObject("Stack", &yard.transform()).AddComponent<Counter>();
  Counter& own = t->CreateObject("Shop").AddComponent<Counter>();
  t->CreateObject("Handler").AddComponent<game::SaveLoadHandler>();
  t.Step();
  a.value = 1;
  b.value = 2;
  own.value = 3;
  for (int pass = 0; pass < 2; ++pass) {
    t->PostFocus(false);
    t.Step();
    t->PostFocus(true);
    t.Step();
  }
  spdlog::set_default_logger(previous);
  EXPECT_EQ(t.store().GetInt("intStackcount", 0), 2) << "the later one's value is kept";
  EXPECT_EQ(t.store().GetInt("intShopcount", 0), 3);
  EXPECT_EQ(own.saves, 2);
  ASSERT_EQ(sink->errors.size(), 1u);
  for (const char* part : {"Salon/Stack", "Yard/Stack", "intStackcount"})
    EXPECT_NE(sink->errors[0].find(part), std::string::npos) << part << " in " << sink->errors[0];
}

// Object names become keys as they are: whatever bytes a designer types must come back from
// the file under exactly that key, and two keys that differ in any byte never share a value.
TEST(SaveSystemManager, OddKeysSurviveARestartAndStayApart) {
  const std::vector<std::string> keys = {
      "",
      "Wash Stack (1)",
      "it's \"quoted\"; DROP TABLE kv; --",
      "Stack%_*?[]",
      "Касса ✂ ü",
      std::string("nul\0inside", 10),
      std::string("nul\0insidf", 10),
      std::string(4000, 'k'),
  };
  testing_support::TempFolder folder;
  {
    auto store = KeyValueStore::Open(folder.File("save.db"));
    ASSERT_NE(store, nullptr);
    TestWorld t(store.get());
    for (size_t i = 0; i < keys.size(); ++i) {
      SaveSystemManager::SaveField(keys[i], static_cast<int>(i) + 1);
      SaveSystemManager::SaveField(keys[i], std::string("v") + std::to_string(i));
    }
    t.Step();
  }
  auto store = KeyValueStore::Open(folder.File("save.db"));
  ASSERT_NE(store, nullptr);
  TestWorld t(store.get());
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(SaveSystemManager::LoadField(keys[i], 0), static_cast<int>(i) + 1);
    EXPECT_EQ(SaveSystemManager::LoadField(keys[i], std::string()), "v" + std::to_string(i));
  }
}

// Shown and hidden over and over (a station blinking with a build animation, say): loaded once,
// when first seen active, and saved at every focus loss after that, whatever state it is in.
TEST(SaveLoadHandler, ASaveableTogglingOnAndOffIsLoadedOnceAndAlwaysSaved) {
  struct Blinker : Component {
    Ref<GameObject> target;
    bool inSameFrame = false;
    void OnUpdate() override {
      if (target && inSameFrame) target->SetActive(true);
    }
    void OnLateUpdate() override {
      if (target && inSameFrame) target->SetActive(false);
    }
  };
  TestWorld t;
  t.store().SetInt("intSitecount", 40);
  GameObject& site = t->CreateObject("Site");
  Counter& c = site.AddComponent<Counter>();
  site.SetActive(false);
  Blinker& blinker = t->CreateObject("Blinker").AddComponent<Blinker>();
  blinker.target = &site;
  t->CreateObject("Handler").AddComponent<game::SaveLoadHandler>();
  t.Step();
  blinker.inSameFrame = true;  // on and off inside frames: never seen active, so not yet in play
  t.Step(5);
  EXPECT_EQ(c.loads, 0);
  blinker.inSameFrame = false;
  for (int frame = 0; frame < 20; ++frame) {
    site.SetActive(frame % 2 == 0);
    t.Step();
  }
  EXPECT_EQ(c.loads, 1);
  EXPECT_EQ(c.value, 40);
  c.value = 41;
  for (int pass = 0; pass < 3; ++pass) {
    site.SetActive(pass == 1);
    t->PostFocus(false);
    t.Step();
    t->PostFocus(true);
    t.Step();
  }
  EXPECT_EQ(c.saves, 3);
  EXPECT_EQ(c.loads, 1);
  EXPECT_EQ(t.store().GetInt("intSitecount", 0), 41);
}

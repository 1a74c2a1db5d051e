#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/field_codec.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/scene_manager.hpp"
#include "tests/engine/storage/storage_test_support.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {
enum class SeatMode { Idle, Washing, Drying };
}  // namespace

// This specialisation must come before RegisterSeat, whose mode field makes use of it. The
// position of a name is its value, so "Drying" is 2, and error messages list the names in this
// order.
template <>
struct engine::EnumNames<SeatMode> {
  static const std::vector<std::string>* Names() {
    // A function-local static is built once and lives until the program ends, so the returned
    // pointer stays valid.
    static const std::vector<std::string> names{"Idle", "Washing", "Drying"};
    return &names;
  }
};

namespace {

// Has a field for each kind of value these tests load: numbers, a vector, an enumeration, single
// references and a list of them.
struct Seat : Component {
  int size = 0;
  float speed = 0;
  Vec3 offset{0};
  Ref<GameObject> target;
  Ref<Seat> other;
  std::vector<Ref<GameObject>> targets;
  SeatMode mode = SeatMode::Idle;
  // The default already meets the minimum of 1 set at registration, so leaving rows out of the
  // JSON is valid.
  int rows = 1;
  // Narrower than int, so the range check has to follow the field's own type: 256 fits an int but
  // not this.
  uint8_t shade = 0;
  // Not registered as a field, so JSON cannot set it. It shows that OnCreate ran exactly once per
  // loaded component.
  int creates = 0;
  void OnCreate() override { ++creates; }
};

// Min applies to the field named just before it, here rows, so moving either call changes which
// field is limited. SetUp calls this for every test, so registering the same name repeatedly in
// one process has to work.
void RegisterSeat() {
  RegisterComponent<Seat>("TestSeat")
      .Field("size", &Seat::size)
      .Field("speed", &Seat::speed)
      .Field("offset", &Seat::offset)
      .Field("target", &Seat::target)
      .Field("other", &Seat::other)
      .Field("targets", &Seat::targets)
      .Field("mode", &Seat::mode)
      .Field("rows", &Seat::rows)
      .Min(1)
      .Field("shade", &Seat::shade);
}

// Puts raw JSON members after the type of a single component, so a mistake in size is reported at
// /objects/0/components/0/size.
std::string SeatScene(const std::string& fields) {
  return R"({"objects": [{"name": "A", "components": [{"type": "TestSeat", )" + fields + "}]}]}";
}

struct SceneLoaderTest : ::testing::Test {
  void SetUp() override {
    testing_support::RegisterAllTypes();
    RegisterSeat();
  }
  // gtest builds a new fixture for each test, so every test starts with its own world.
  World world;
};

}  // namespace

TEST_F(SceneLoaderTest, BuildsObjectsComponentsAndReferences) {
  std::string error;
  const auto r = LoadSceneText(world, R"({"objects": [
    {"name": "Salon", "position": [1, 2, 3], "rotation": [0, 90, 0], "children": [
      {"name": "Chair", "components": [{"type": "TestSeat", "size": 3, "speed": 1.5, "offset": [0, 1, 0],
                                        "target": "Salon/Chair/Seat", "other": "Salon:TestSeat"}],
       "children": [{"name": "Seat", "active": false}]}
    ], "components": [{"type": "TestSeat"}]}
  ]})",
                               "inline.json", /*place=*/true, &error);
  ASSERT_TRUE(r.has_value()) << error;
  GameObject* chair = world.Find("Salon/Chair");
  ASSERT_NE(chair, nullptr);
  auto* seat = chair->GetComponent<Seat>();
  EXPECT_EQ(seat->size, 3);
  EXPECT_FLOAT_EQ(seat->speed, 1.5f);
  EXPECT_EQ(seat->target.Get(), world.Find("Salon/Chair/Seat"));
  EXPECT_EQ(seat->other.Get(), world.Find("Salon")->GetComponent<Seat>());
  EXPECT_EQ(seat->creates, 1);
  EXPECT_FALSE(world.Find("Salon/Chair/Seat")->activeSelf());
  EXPECT_NEAR(world.Find("Salon")->transform().position().z, 3, 1e-6);
}

// Every kind of bad data stops the load with one message naming the file, the JSON path and the
// problem, and leaves nothing behind.
struct BadCase {
  // Becomes the ending of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string json;
  // Text that does not parse, or is nested too deeply, has no JSON path to report, so those cases
  // repeat the file name here.
  const char* path;     // expected JSON path in the message
  const char* problem;  // expected words
};

// A caller that takes the message gets it alone; with no one to take it, it goes to the log once.
TEST_F(SceneLoaderTest, AFailedLoadTellsTheCallerOrElseTheLog) {
  const std::string bad = R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})";
  storage_test::LogCapture log;
  std::string error;
  EXPECT_FALSE(LoadSceneText(world, bad, "taken.json", /*place=*/true, &error));
  EXPECT_NE(error.find("taken.json"), std::string::npos) << error;
  EXPECT_EQ(log.Count(spdlog::level::err), 0u);

  EXPECT_FALSE(LoadSceneText(world, bad, "untaken.json"));
  EXPECT_FALSE(LoadSceneFile(world, "/nonexistent/salon/missing.json"));
  std::vector<std::string> errors;
  for (const storage_test::LogLine& line : log.Lines())
    if (line.level == spdlog::level::err) errors.push_back(line.text);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("untaken.json"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[1], "/nonexistent/salon/missing.json: cannot read the scene file");
  EXPECT_EQ(world.objectCount(), 0u);
}

class BadSceneTest : public SceneLoaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSceneTest, StopsWithOneClearMessage) {
  const BadCase& c = GetParam();
  world.CreateObject("AlreadyThere");
  std::string error;
  const auto r = LoadSceneText(world, c.json, "bad.json", /*place=*/true, &error);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
  EXPECT_NE(error.find(c.path), std::string::npos) << error;
  EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  EXPECT_EQ(world.objectCount(), 1u) << "a failed load must leave nothing behind";
  EXPECT_EQ(world.roots().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadSceneTest,
    ::testing::Values(
        BadCase{"syntax", R"({"objects": [ {"name": "A",, } ]})", "bad.json", "syntax error"},
        BadCase{"unknownType", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})",
                "/objects/0/components/0/type", "unknown component type 'NoSuchThing'"},
        BadCase{"unknownField",
                R"({"objects": [{"name": "A", "components": [{"type": "TestSeat", "sise": 1}]}]})",
                "/objects/0/components/0/sise", "unknown field 'sise'"},
        BadCase{"wrongType",
                R"({"objects": [{"name": "A", "components": [{"type": "TestSeat", "size": "big"}]}]})",
                "/objects/0/components/0/size", "expected an integer, got a string"},
        BadCase{
            "danglingRef",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "TestSeat", "target": "A/Nope"}]}]}]})",
            "/objects/0/children/0/components/0/target", "resolves to no object"},
        BadCase{"wrongVector", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "/objects/0/position",
                "expected a list of 3 numbers"},
        BadCase{"unknownKey", R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour",
                "unknown key"},
        // Integers that do not fit their field would wrap (4294967296 into an int reads 0).
        BadCase{"intWraps", SeatScene(R"("size": 4294967296)"), "/objects/0/components/0/size",
                "expected an integer from -2147483648 to 2147483647, got 4294967296"},
        BadCase{"intAboveMax", SeatScene(R"("size": 2147483648)"), "/objects/0/components/0/size",
                "got 2147483648"},
        BadCase{"intBelowMin", SeatScene(R"("size": -2147483649)"), "/objects/0/components/0/size",
                "got -2147483649"},
        BadCase{"intHugeUnsigned", SeatScene(R"("size": 18446744073709551615)"),
                "/objects/0/components/0/size", "got 18446744073709551615"},
        BadCase{"intAsHugeFloat", SeatScene(R"("size": 1e300)"), "/objects/0/components/0/size",
                "got 1e+300"},
        BadCase{"byteAboveMax", SeatScene(R"("shade": 256)"), "/objects/0/components/0/shade",
                "expected an integer from 0 to 255, got 256"},
        BadCase{"byteNegative", SeatScene(R"("shade": -1)"), "/objects/0/components/0/shade",
                "from 0 to 255, got -1"},
        BadCase{"belowFieldMinimum", SeatScene(R"("rows": 0)"), "/objects/0/components/0/rows",
                "must be at least 1, got 0"},
        BadCase{"belowFieldMinimumNegativeZero", SeatScene(R"("rows": -0.0)"), "/objects/0/components/0/rows",
                "must be at least 1"},
        BadCase{"floatOutOfRange", SeatScene(R"("speed": 1e39)"), "/objects/0/components/0/speed",
                "the number 1e+39 is out of range"},
        BadCase{"vectorOutOfRange", R"({"objects": [{"name": "A", "position": [0, -1e39, 0]}]})",
                "/objects/0/position/1", "out of range"},
        // The parser would keep the second and drop the first without a word.
        BadCase{"keyTwice", R"({"objects": [{"name": "A",
                                 "name": "B"}]})",
                "bad.json", "line 2: key 'name' appears twice in one object"},
        BadCase{"objectsTwice", R"({"objects": [{"name": "A"}], "objects": []})", "bad.json",
                "key 'objects' appears twice"},
        BadCase{"fieldTwiceAmongMany",
                [] {
                  std::string fields;
                  for (int i = 0; i < 40; ++i) fields += R"("k)" + std::to_string(i) + R"(": 1, )";
                  return R"({"objects": [{"name": "A", "components": [{"type": "TestSeat", "x": {)" + fields +
                         R"("k3": 2}}]}]})";
                }(),
                "bad.json", "key 'k3' appears twice"},
        BadCase{"numberOverflowsADouble", SeatScene(R"("speed": -1e400)"), "bad.json", "syntax error"},
        // Enumerations: a name or the value of one, nothing past the last.
        BadCase{"enumValueOutOfRange", SeatScene(R"("mode": 200)"), "/objects/0/components/0/mode",
                "no value 200; expected Idle, Washing or Drying or 0 to 2"},
        BadCase{"enumNegative", SeatScene(R"("mode": -1)"), "/objects/0/components/0/mode", "no value -1"},
        BadCase{"enumFraction", SeatScene(R"("mode": 1.5)"), "/objects/0/components/0/mode", "no value 1.5"},
        BadCase{"enumUnknownName", SeatScene(R"("mode": "Cutting")"), "/objects/0/components/0/mode",
                "unknown value 'Cutting'; expected Idle, Washing or Drying"},
        BadCase{"enumWrongType", SeatScene(R"("mode": true)"), "/objects/0/components/0/mode",
                "expected an enumeration value, got a bool; expected Idle, Washing or Drying"},
        // Deeper than the loader recurses safely, refused before anything recurses.
        BadCase{"deepChildren",
                [] {
                  std::string s = R"({"objects": [)";
                  for (int i = 0; i < 30000; ++i) s += R"({"name": "N", "children": [)";
                  for (int i = 0; i < 30000; ++i) s += "]}";
                  return s + "]}";
                }(),
                "bad.json", "nested deeper than 100 levels"},
        BadCase{"deepValue", SeatScene(R"("offset": )" + std::string(5000, '[') + std::string(5000, ']')),
                "bad.json", "line 1: nested deeper than 100 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneLoaderTest, PrefabInstancesTakeOverridesAndScopedReferences) {
  testing_support::TempFolder folder;
  std::filesystem::create_directories(folder.path() + "/prefabs");
  std::ofstream(folder.path() + "/prefabs/Chair.json") << R"({"name": "Chair",
      "components": [{"type": "TestSeat", "size": 1, "target": "./Seat"}],
      "children": [{"name": "Seat"}]})";
  const std::string oldRoot = AssetDatabase::Root();
  AssetDatabase::SetRoot(folder.path());
  std::string error;
  const auto r = LoadSceneText(world, R"({"objects": [
      {"prefab": "Chair", "name": "Left", "position": [-2, 0, 0], "overrides": {".:TestSeat": {"size": 5}}},
      {"prefab": "Chair", "name": "Right"}]})",
                               "prefabs.json", /*place=*/true, &error);
  AssetDatabase::SetRoot(oldRoot);
  ASSERT_TRUE(r.has_value()) << error;
  auto* left = world.Find("Left")->GetComponent<Seat>();
  auto* right = world.Find("Right")->GetComponent<Seat>();
  EXPECT_EQ(left->size, 5);
  EXPECT_EQ(right->size, 1);
  EXPECT_EQ(left->target.Get(), world.Find("Left/Seat"));
  EXPECT_EQ(right->target.Get(), world.Find("Right/Seat"));
}

TEST_F(SceneLoaderTest, AsyncLoadReportsProgressAndReplacesTheScene) {
  testing_support::TempFolder folder;
  std::filesystem::create_directories(folder.path() + "/scenes");
  // Build indices are positions in this list, so index 1 is "second". No file is written for
  // "first", which is never loaded here.
  std::ofstream(folder.path() + "/scenes/build.json") << R"({"scenes": ["first", "second"]})";
  std::ofstream(folder.path() + "/scenes/second.json") << R"({"objects": [{"name": "New"}]})";
  const std::string oldRoot = AssetDatabase::Root();
  AssetDatabase::SetRoot(folder.path());
  GameObject& keep = world.CreateObject("Keeper");
  // With this flag Keeper outlives the change of scene, while Old, which lacks it, goes.
  keep.surviveSceneLoads = true;
  world.CreateObject("Old");
  auto& scenes = world.Service<SceneManager>();
  auto op = scenes.LoadSceneAsync(1);
  std::vector<float> progress;
  // The load advances as the world steps. Progress is read after each Step, so the value of the
  // finishing step is recorded too.
  while (!op->isDone) {
    world.Step();
    progress.push_back(op->progress);
  }
  // The temporary root stays in place until the loop ends, so whichever step reads a file can find
  // it.
  AssetDatabase::SetRoot(oldRoot);
  EXPECT_FALSE(op->failed) << op->error;
  // Four steps complete the load, and 1.0 appears in the same step that sets isDone.
  EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.6f, 0.9f, 1.0f}));
  EXPECT_EQ(world.Find("Old"), nullptr);
  EXPECT_NE(world.Find("New"), nullptr);
  EXPECT_NE(world.Find("Keeper"), nullptr);
  EXPECT_EQ(world.sceneBuildIndex, 1);
}

TEST_F(SceneLoaderTest, NumbersAtTheEdgesOfTheirFieldsLoad) {
  std::string error;
  const auto r = LoadSceneText(world, R"({"objects": [
      {"name": "High", "components": [{"type": "TestSeat", "size": 2147483647, "shade": 255, "mode": "Drying", "rows": 1}]},
      {"name": "Low", "components": [{"type": "TestSeat", "size": -2147483648, "shade": 0, "mode": 1, "rows": 2.0}]},
      {"name": "Whole", "components": [{"type": "TestSeat", "size": 3.0, "mode": 2.0, "speed": 3.4e38}]}]})",
                               "edges.json", /*place=*/true, &error);
  ASSERT_TRUE(r.has_value()) << error;
  auto* high = world.Find("High")->GetComponent<Seat>();
  auto* low = world.Find("Low")->GetComponent<Seat>();
  auto* whole = world.Find("Whole")->GetComponent<Seat>();
  EXPECT_EQ(high->size, 2147483647);
  EXPECT_EQ(high->shade, 255);
  EXPECT_EQ(high->mode, SeatMode::Drying);
  EXPECT_EQ(low->size, -2147483647 - 1);
  EXPECT_EQ(low->mode, SeatMode::Washing);
  EXPECT_EQ(low->rows, 2);
  EXPECT_EQ(whole->size, 3);
  EXPECT_EQ(whole->mode, SeatMode::Drying);
  EXPECT_FLOAT_EQ(whole->speed, 3.4e38f);
}

// A prefab with one list of references and one reference, over children A, B and C.
struct PrefabFixture : SceneLoaderTest {
  void SetUp() override {
    SceneLoaderTest::SetUp();
    std::filesystem::create_directories(folder.path() + "/prefabs");
    std::ofstream(folder.path() + "/prefabs/Chair.json") << R"({"name": "Chair",
        "components": [{"type": "TestSeat", "targets": ["./A"], "target": "./A"}],
        "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})";
    oldRoot = AssetDatabase::Root();
    AssetDatabase::SetRoot(folder.path());
  }
  void TearDown() override { AssetDatabase::SetRoot(oldRoot); }
  std::optional<std::vector<GameObject*>> LoadChair(const std::string& overrides) {
    return LoadSceneText(
        world, R"({"objects": [{"prefab": "Chair", "overrides": {".:TestSeat": )" + overrides + "}}]}",
        "scene.json", /*place=*/true, &error);
  }
  testing_support::TempFolder folder;
  std::string oldRoot;
  std::string error;  // the last LoadChair's message
};

// An override replaces the prefab's value: what the prefab's own references were waiting to fill
// is gone (a longer list lives elsewhere in memory, a shorter one has freed its tail).
TEST_F(PrefabFixture, AnOverrideReplacesThePrefabsReferences) {
  struct Case {
    std::string overrides;
    std::vector<std::string> targets;  // child names
    const char* target;                // child name, or null for none
  } cases[] = {
      {R"({"targets": ["./A", "./B", "./C", "./B", "./A", "./C", "./B"]})",
       {"A", "B", "C", "B", "A", "C", "B"},
       "A"},
      {R"({"targets": []})", {}, "A"},
      {R"({"targets": ["./C"]})", {"C"}, "A"},
      {R"({"target": null})", {"A"}, nullptr},
      {R"({"target": "./B"})", {"A"}, "B"},
      {R"({"target": "", "targets": ["./B", "./B"]})", {"B", "B"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overrides);
    auto r = LoadChair(c.overrides);
    ASSERT_TRUE(r.has_value()) << error;
    GameObject* chair = (*r).at(0);
    auto* seat = chair->GetComponent<Seat>();
    std::vector<std::string> targets;
    for (const auto& t : seat->targets) targets.push_back(t.Get() ? t.Get()->name : "none");
    EXPECT_EQ(targets, c.targets);
    if (c.target)
      EXPECT_EQ(seat->target.Get(), chair->transform().Find(c.target)
                                        ? &chair->transform().Find(c.target)->gameObject()
                                        : nullptr);
    else
      EXPECT_EQ(seat->target.Get(), nullptr);
    world.Destroy(*chair);
    world.ProcessDestroys();
  }
}

TEST_F(PrefabFixture, InstantiatePrefabBuildsEachInstanceUnderItsParentWithItsOwnReferences) {
  GameObject& room = world.CreateObject("Room");
  // Moved off the origin so that a chair that kept its local placement can be told from one left
  // at the world's origin.
  room.transform().SetPosition({5, 0, 0});
  std::string error;
  // Both instances share the parent and the prefab, so they have the same path, and their
  // references can be right only if they are resolved from each instance's own root.
  GameObject* first = InstantiatePrefab(world, "Chair", &room.transform(), &error);
  GameObject* second = InstantiatePrefab(world, "Chair", &room.transform(), &error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_TRUE(error.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(room.transform().childCount(), 2);
  EXPECT_EQ(first->transform().parent(), &room.transform());
  // Kept its file's local placement: it sits where the room is.
  EXPECT_EQ(first->transform().position(), Vec3(5, 0, 0));
  for (GameObject* chair : {first, second}) {
    auto* seat = chair->GetComponent<Seat>();
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(seat->creates, 1);
    // The pointer is compared with this chair's own child A; the other chair's A has the same name
    // but would fail.
    EXPECT_EQ(seat->target.Get(), &chair->transform().Find("A")->gameObject());
  }
}

TEST_F(PrefabFixture, InstantiatePrefabOfWhatCannotLoadGivesNullAndOneMessage) {
  // This file parses well and fails on a reference inside a child, so the test covers a failure
  // deeper than a missing file.
  std::ofstream(folder.path() + "/prefabs/Broken.json") << R"({"name": "Broken",
      "children": [{"name": "A", "components": [{"type": "TestSeat", "target": "./Nope"}]}]})";
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"Nope", "prefab 'Nope' does not exist"},
      {"Broken",
       "prefabs/Broken.json: at /children/0/components/0/target: reference './Nope' resolves to no object"},
  };
  GameObject& room = world.CreateObject("Room");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(InstantiatePrefab(world, c.name, &room.transform(), &error), nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Nothing half-built stays behind, under the parent or at the top.
    EXPECT_EQ(room.transform().childCount(), 0);
    // Room is the one object left at the top.
    EXPECT_EQ(world.roots().size(), 1u);
  }
}

TEST_F(PrefabFixture, ABadReferenceInsideAPrefabNamesThePrefabsFile) {
  std::ofstream(folder.path() + "/prefabs/Chair.json") << R"({"name": "Chair",
      "children": [{"name": "A", "components": [{"type": "TestSeat", "target": "./Nope"}]}]})";
  std::string error;
  const auto r =
      LoadSceneText(world, R"({"objects": [{"prefab": "Chair"}]})", "scene.json", /*place=*/true, &error);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(
      error.find(
          "prefabs/Chair.json: at /children/0/components/0/target: reference './Nope' resolves to no object"),
      std::string::npos)
      << error;
  // The prefab's file comes first; the instance follows, since a scene's own children and
  // overrides can break a path the prefab has right.
  EXPECT_NE(error.find("(the prefab instanced in scene.json: at /objects/0)"), std::string::npos) << error;
  EXPECT_LT(error.find("prefabs/Chair.json"), error.find("scene.json")) << error;
  EXPECT_EQ(world.objectCount(), 0u);
}

// A prefab inside itself, directly or through others, is said as the cycle, naming each file.
TEST_F(PrefabFixture, APrefabThatContainsItselfIsRefusedNamingTheCycle) {
  std::ofstream(folder.path() + "/prefabs/Skin.json")
      << R"({"name": "Skin", "children": [{"prefab": "Body"}]})";
  std::ofstream(folder.path() + "/prefabs/Body.json")
      << R"({"name": "Body", "children": [{"prefab": "Skin"}]})";
  std::string error;
  const auto r =
      LoadSceneText(world, R"({"objects": [{"prefab": "Skin"}]})", "scene.json", /*place=*/true, &error);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(error.find("prefab 'Skin' contains itself: Skin.json > Body.json > Skin.json"), std::string::npos)
      << error;
  EXPECT_EQ(world.objectCount(), 0u);
}

// The same prefab inside an instance's children given by the scene is one level further out,
// no cycle: a site whose building holds another site.
TEST_F(PrefabFixture, AnInstanceMayHoldAnotherInstanceOfItsPrefabAmongTheScenesChildren) {
  std::string error;
  const auto r = LoadSceneText(
      world,
      R"({"objects": [{"prefab": "Chair", "name": "Outer", "children": [{"prefab": "Chair", "name": "Inner"}]}]})",
      "scene.json", /*place=*/true, &error);
  ASSERT_TRUE(r.has_value()) << error;
  EXPECT_NE(world.Find("Outer/Inner"), nullptr);
}

TEST_F(SceneLoaderTest, AnimatorControllersMustExist) {
  const std::string oldRoot = AssetDatabase::Root();
  AssetDatabase::SetRoot(testing_support::AssetsFolder());
  std::string goodError;
  const auto good = LoadSceneText(
      world, R"({"objects": [{"name": "P", "components": [{"type": "Animator", "controller": "player"}]}]})",
      "good.json", /*place=*/true, &goodError);
  std::string error;
  const auto bad = LoadSceneText(
      world, R"({"objects": [{"name": "Q", "components": [{"type": "Animator", "controller": "plaer"}]}]})",
      "bad.json", /*place=*/true, &error);
  AssetDatabase::SetRoot(oldRoot);
  EXPECT_TRUE(good.has_value()) << goodError;
  ASSERT_FALSE(bad.has_value());
  EXPECT_NE(error.find("bad.json: at /objects/0/components/0/controller: animator controller 'plaer': "),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("animators/plaer.json"), std::string::npos) << error;
  EXPECT_EQ(world.Find("Q"), nullptr);
}

TEST_F(PrefabFixture, APrefabFileThatIsNoObjectEntryNamesItsFile) {
  struct Case {
    const char* text;
    const char* words;
  } cases[] = {
      {R"("..")", "prefabs/Chair.json: at /: a prefab is one object entry, got a string"},
      {R"([{"name": "Chair"}])", "prefabs/Chair.json: at /: a prefab is one object entry, got a list"},
      {R"({"components": []})", "prefabs/Chair.json: at /name: expected a string name"},
      {R"({"name": 5})", "prefabs/Chair.json: at /name: expected a string name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(folder.path() + "/prefabs/Chair.json", std::ios::trunc) << c.text;
    std::string error;
    const auto r =
        LoadSceneText(world, R"({"objects": [{"prefab": "Chair"}]})", "scene.json", /*place=*/true, &error);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
    EXPECT_EQ(world.objectCount(), 0u);
  }
}

// An override's fields belong to the instance, so their mistakes are the scene file's.
TEST_F(PrefabFixture, AnOverrideThatIsNoObjectOfFieldsIsTheScenesError) {
  for (const char* fields : {"[1]", "5", "null"}) {
    SCOPED_TRACE(fields);
    auto r = LoadChair(fields);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(error.find("scene.json: at /objects/0/overrides/.:TestSeat: expected an object of fields"),
              std::string::npos)
        << error;
    EXPECT_EQ(world.objectCount(), 0u);
  }
}

TEST_F(PrefabFixture, PrefabsThatHoldManyOfEachOtherStopAtTheObjectLimit) {
  // Nine small files asking for ten of the next: a hundred million objects, were they built.
  for (int level = 0; level < 9; ++level) {
    std::string children;
    for (int i = 0; i < 10 && level < 8; ++i)
      children += std::string(i ? "," : "") + R"({"prefab": "Fan)" + std::to_string(level + 1) + R"("})";
    std::ofstream(folder.path() + "/prefabs/Fan" + std::to_string(level) + ".json")
        << R"({"name": "Fan", "children": [)" + children + "]}";
  }
  world.CreateObject("Keep");
  std::string error;
  EXPECT_EQ(InstantiatePrefab(world, "Fan0", nullptr, &error), nullptr);
  EXPECT_NE(error.find("makes more than 50000 objects"), std::string::npos) << error;
  EXPECT_NE(error.find("Fan"), std::string::npos) << error;
  EXPECT_EQ(world.objectCount(), 1u);
}

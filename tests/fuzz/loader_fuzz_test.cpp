// Mutated copies of the shipped data fed to every loader: scenes, prefabs, data assets, animator
// controllers and scripts. Each input must either load or be refused with one message naming
// its file; a crash, an abort or a hang is a fault (the sanitizer pass turns memory errors into
// crashes). The seeds are fixed, so a failure repeats: the message names the seed and the input.
//
// Saved games and scripts also run in the shipped salon for a few seconds, which is where bad
// values reach the game's own code. Inputs found to break something are kept in corpus/ and fed
// on every run. The environment sets a longer local run (see Campaign).
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/animator_controller.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/script/script.hpp"
#include "engine/script/script_runner.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store_service.hpp"
#include "tests/support/test_world.hpp"

namespace fs = std::filesystem;
using engine::Json;

namespace {

// Run: a script played into the salon. Store: a saved game (key to value) the salon starts from.
enum class Kind { Scene, Prefab, Resource, Animator, Script, Run, Store };

struct Seed {
  Kind kind;
  std::string relative;  // inside the assets copy (scripts: a name)
  std::string text;
};

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::vector<fs::path> SortedJson(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().extension() == ".json" && e.path().filename() != "build.json")
      files.push_back(e.path());
  std::sort(files.begin(), files.end());  // a fixed order: the seeds must mean the same inputs
  return files;
}

std::vector<Seed> Corpus(const fs::path& assets) {
  std::vector<Seed> seeds;
  auto add = [&](Kind kind, const fs::path& folder, const fs::path& base) {
    for (const fs::path& f : SortedJson(folder))
      seeds.push_back({kind, fs::relative(f, base).string(), ReadText(f)});
  };
  add(Kind::Scene, assets / "scenes", assets);
  add(Kind::Prefab, assets / "prefabs", assets);
  add(Kind::Resource, assets / "Resources", assets);
  add(Kind::Animator, assets / "animators", assets);
  add(Kind::Script, SALON_FUZZ_SCRIPTS, SALON_FUZZ_SCRIPTS);
  return seeds;
}

// Values that have broken loaders: ranges of every integer width, numbers no double holds,
// negative zero, fractions where integers go, paths that leave the folder or name nothing.
const std::vector<std::string>& Interesting() {
  static const std::vector<std::string> values{
      "0",
      "-0.0",
      "-1",
      "1",
      "0.5",
      "1.5",
      "200",
      "255",
      "256",
      "65536",
      "2147483647",
      "2147483648",
      "-2147483649",
      "4294967296",
      "9223372036854775807",
      "18446744073709551615",
      "18446744073709551616",
      "1e39",
      "-1e39",
      "1e300",
      "1e400",
      "-1e400",
      "1e-400",
      "null",
      "true",
      "false",
      "\"\"",
      "\".\"",
      "\"./\"",
      "\":\"",
      "\"..\"",
      "\"../../x\"",
      "\"/etc/passwd\"",
      "\"./Nope\"",
      "\"Nope:Nope\"",
      "\"Player\"",
      "\"Salon/MoneyStack\"",
      "\"Customer\"",
      "\"player\"",
      "\"Scriptable Objects/GeneralData\"",
      "[]",
      "{}",
      "[0, 0]",
      "[0, 0, 0]",
      "{\"type\": \"Shape\"}",
      "{\"prefab\": \"Customer\"}",
      "{\"name\": \"X\", \"children\": [{\"name\": \"Y\"}]}",
  };
  return values;
}

class Mutator {
 public:
  explicit Mutator(uint32_t seed) : rng_(seed) {}

  std::string Mutate(const std::string& text) {
    Json doc;
    std::string problem;
    const bool structured = Pick(3) != 0 && engine::ParseDataText(text, doc, &problem);
    if (structured) {
      const int steps = 1 + Pick(3);
      for (int i = 0; i < steps; ++i) MutateTree(doc);
      std::string out = doc.dump(Pick(2) ? 1 : -1);
      if (Pick(4) == 0) MutateBytes(out);
      return out;
    }
    std::string out = text;
    const int steps = 1 + Pick(4);
    for (int i = 0; i < steps; ++i) MutateBytes(out);
    return out;
  }

 private:
  int Pick(int n) { return n <= 1 ? 0 : static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  // Every node of the tree, parents before children.
  void Collect(Json& j, std::vector<Json*>& out) {
    out.push_back(&j);
    if (j.is_object() || j.is_array())
      for (auto& child : j) Collect(child, out);
  }

  Json RandomValue(const Json& root) {
    switch (Pick(4)) {
      case 0: {  // another subtree of the same file (a component in the wrong place, a list twice)
        std::vector<Json*> nodes;
        Json copy = root;
        Collect(copy, nodes);
        return *nodes[Pick(static_cast<int>(nodes.size()))];
      }
      case 1: {  // nesting near and past the limit
        const int depth = 90 + Pick(30);
        std::string s(static_cast<size_t>(depth), '[');
        s += std::string(static_cast<size_t>(depth), ']');
        Json j;
        std::string problem;
        if (engine::ParseDataText(s, j, &problem)) return j;
        return Json::array();
      }
      default: {
        const std::string& v = Interesting()[Pick(static_cast<int>(Interesting().size()))];
        Json j;
        std::string problem;
        if (engine::ParseDataText(v, j, &problem)) return j;
        return Json(v);  // numbers no double holds: kept as text, written as a string
      }
    }
  }

  void MutateTree(Json& root) {
    std::vector<Json*> nodes;
    Collect(root, nodes);
    Json& node = *nodes[Pick(static_cast<int>(nodes.size()))];
    switch (Pick(5)) {
      case 0:
        node = RandomValue(root);
        break;
      case 1:  // drop a key or an element
        if (node.is_object() && !node.empty()) {
          auto it = node.begin();
          std::advance(it, Pick(static_cast<int>(node.size())));
          node.erase(it);
        } else if (node.is_array() && !node.empty()) {
          node.erase(node.begin() + Pick(static_cast<int>(node.size())));
        }
        break;
      case 2:  // grow a list: more children, components, references
        if (node.is_array() && !node.empty()) {
          const Json copy = node[static_cast<size_t>(Pick(static_cast<int>(node.size())))];
          const int n = 1 + Pick(8);
          for (int i = 0; i < n; ++i) node.push_back(copy);
        }
        break;
      case 3:  // a key spelt wrong or a known key added with a wild value
        if (node.is_object()) {
          static const char* keys[] = {"name", "prefab",  "overrides", "children", "components",
                                       "type", "enabled", "active",    "layer",    "position",
                                       "at",   "value",   "set",       "arg",      "controller"};
          node[keys[Pick(static_cast<int>(std::size(keys)))]] = RandomValue(root);
        }
        break;
      default:  // a number swapped for one at or past the edge of its range
        if (node.is_number()) {
          const std::string& v = Interesting()[Pick(22)];
          Json j;
          std::string problem;
          if (engine::ParseDataText(v, j, &problem)) node = j;
        }
        break;
    }
  }

  void MutateBytes(std::string& s) {
    if (s.empty()) {
      s = "{";
      return;
    }
    static const std::string tokens = "{}[]\":,-.0123456789eE\\ntf";
    const size_t at = static_cast<size_t>(Pick(static_cast<int>(s.size())));
    switch (Pick(5)) {
      case 0:
        s[at] = tokens[static_cast<size_t>(Pick(static_cast<int>(tokens.size())))];
        break;
      case 1:
        s[at] = static_cast<char>(rng_() & 0xff);
        break;
      case 2:
        s.erase(at, static_cast<size_t>(1 + Pick(16)));
        break;
      case 3:
        s.insert(at, s.substr(at, static_cast<size_t>(1 + Pick(64))));
        break;
      default:
        s.insert(at, Interesting()[Pick(static_cast<int>(Interesting().size()))]);
        break;
    }
  }

  std::mt19937 rng_;
};

// A component of each type a set step names, standing alone: the step's value goes through the
// same decoding as in a run, without any game code running on it.
void DecodeSetValues(const engine::Script& script) {
  for (const engine::ScriptStep& step : script.steps) {
    if (step.action != engine::ScriptAction::Set) continue;
    auto component = engine::Registry::Global().CreateComponent(step.target.type);
    if (!component) continue;
    engine::LoadContext ctx;
    ctx.file = engine::StepLabel(script, step);
    ctx.resolveNow = true;
    ctx.loadAsset = engine::AssetDatabase::LoadForField;
    try {
      engine::WriteField(*component, step.target.member, step.value, ctx);
    } catch (const engine::LoadError&) {
    }
  }
}

struct Outcome {
  bool ok = false;
  std::string error;
  std::string file;  // the message must name it
};

// The shipped salon with a saved game and a script, the way the app runs them: the script runner
// first, then the store, then the scene, for a few seconds of fixed steps. A crash, an abort
// (a broken contract) or a hang is the fault; a step the runner refuses must be said in one line
// naming the script.
constexpr double kLiveSeconds = 3.0;

void FillStore(engine::KeyValueStore& store, const Json& values) {
  if (!values.is_object()) return;
  for (const auto& [key, value] : values.items()) {
    if (value.is_number_integer()) {
      const auto v = value.is_number_unsigned() ? static_cast<long double>(value.get<uint64_t>())
                                                : static_cast<long double>(value.get<int64_t>());
      store.SetInt(key, static_cast<int>(std::clamp<long double>(v, INT32_MIN, INT32_MAX)));
    } else if (value.is_number()) {
      store.SetFloat(key, value.get<float>());
    } else if (value.is_string()) {
      store.SetString(key, value.get<std::string>());
    }
  }
  store.Commit();
}

Outcome RunSalon(const Json& saved, const engine::Script* script, const std::string& file) {
  Outcome o;
  o.file = file;
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"), &o.error);
  if (!store) return o;
  FillStore(*store, saved);
  {
    engine::World world;
    auto& runner = world.Service<engine::ScriptRunner>();
    if (script) runner.SetScript(*script);
    world.Service<engine::StoreService>().SetStore(store.get());
    const std::string scene = ReadText(engine::AssetDatabase::Root() + "/scenes/salon.json");
    const auto roots = engine::LoadSceneText(world, scene, "scenes/salon.json", /*place=*/true, &o.error);
    if (!roots) {
      o.file = "scenes/salon.json";
      return o;
    }
    world.Service<engine::Input>().SetScreenSize({1280, 720});
    const int frames = static_cast<int>(kLiveSeconds / world.fixedStep);
    for (int i = 0; i < frames && !world.quitRequested(); ++i) world.Step();
    o.error = runner.lastError();
  }
  o.ok = o.error.empty();
  return o;
}

Outcome Feed(Kind kind, const std::string& relative, const std::string& seedText, const std::string& text,
             const fs::path& assets) {
  Outcome o;
  switch (kind) {
    case Kind::Scene: {
      engine::World world;
      o.file = relative;
      const auto roots = engine::LoadSceneText(world, text, relative, /*place=*/false, &o.error);
      if (roots)
        for (engine::GameObject* root : *roots) world.DiscardUnplaced(*root);
      o.ok = roots.has_value();
      break;
    }
    case Kind::Prefab: {
      // The mutated prefab in place of the shipped one, instanced by a scene.
      const fs::path file = assets / relative;
      WriteText(file, text);
      engine::World world;
      const std::string name = fs::path(relative).stem().string();
      const auto roots = engine::LoadSceneText(world, R"({"objects": [{"prefab": ")" + name + R"("}]})",
                                               "instance.json", /*place=*/false, &o.error);
      if (roots)
        for (engine::GameObject* root : *roots) world.DiscardUnplaced(*root);
      WriteText(file, seedText);
      o.ok = roots.has_value();
      o.file = fs::path(relative).filename().string();
      break;
    }
    case Kind::Resource: {
      const fs::path file = assets / relative;
      WriteText(file, text);
      engine::AssetDatabase::UnloadAll();
      std::string resource = fs::relative(file, assets / "Resources").replace_extension().string();
      o.ok = engine::AssetDatabase::Load(resource, &o.error) != nullptr;
      engine::AssetDatabase::UnloadAll();
      WriteText(file, seedText);
      o.file = fs::path(relative).filename().string();
      if (!o.ok && o.error.empty()) o.error = "(no message)";
      break;
    }
    case Kind::Animator: {
      o.ok = engine::AnimatorController::Parse(text, relative, &o.error) != nullptr;
      o.file = relative;
      break;
    }
    case Kind::Script: {
      engine::Script script;
      o.ok = engine::ParseScript(text, relative, script, &o.error);
      if (o.ok) DecodeSetValues(script);
      o.file = relative;
      break;
    }
    case Kind::Run: {
      engine::Script script;
      o.file = relative;
      if (!engine::ParseScript(text, relative, script, &o.error)) break;
      o = RunSalon(Json::object(), &script, relative);
      break;
    }
    case Kind::Store: {
      // A save is a flat object of keys and values; anything else is not one, and the game
      // starts as with no save.
      Json saved;
      std::string problem;
      if (!engine::ParseDataText(text, saved, &problem)) saved = Json::object();
      o = RunSalon(saved, nullptr, relative);
      break;
    }
  }
  return o;
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Scene:
      return "scene";
    case Kind::Prefab:
      return "prefab";
    case Kind::Resource:
      return "resource";
    case Kind::Animator:
      return "animator";
    case Kind::Script:
      return "script";
    case Kind::Run:
      return "run";
    case Kind::Store:
      return "store";
  }
  return "?";
}

std::optional<Kind> KindNamed(const std::string& name) {
  for (Kind k :
       {Kind::Scene, Kind::Prefab, Kind::Resource, Kind::Animator, Kind::Script, Kind::Run, Kind::Store})
    if (name == KindName(k)) return k;
  return std::nullopt;
}

// One input as the corpus keeps it: the kind, the file it stands in for and its text (which may
// not be JSON at all).
// Text that is not UTF-8 (a mutated byte) goes as hex.
Json CorpusEntry(Kind kind, const std::string& relative, const std::string& text) {
  Json entry{{"kind", KindName(kind)}, {"file", relative}};
  try {
    (void)Json(text).dump();
    entry["text"] = text;
  } catch (const Json::exception&) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
    entry["hex"] = hex;
  }
  return entry;
}

std::string EntryText(const Json& entry) {
  if (entry.contains("text")) return entry["text"].get<std::string>();
  const std::string hex = entry.value("hex", "");
  std::string text;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return text;
}

struct Tally {
  int inputs = 0;
  int accepted = 0;
  int failures = 0;
};

// How a run is set by the environment. By default (CI) a fixed number of inputs from fixed seeds.
// A long local run: SALON_FUZZ_SECONDS runs each test for that long instead, SALON_FUZZ_SEED
// takes one seed in place of the fixed ones, and SALON_FUZZ_FINDINGS names a folder where the
// input about to run is kept as current-<seed>.json (what a crash leaves behind) and every
// refused-badly input as failure-<seed>-<n>.json, both in the corpus's form.
struct Campaign {
  std::vector<uint32_t> seeds{1, 7, 2024};
  int inputsPerSeed;
  double seconds = 0;
  std::string findings;
  int failureLimit = 5;

  explicit Campaign(int defaultInputs) : inputsPerSeed(defaultInputs) {
    if (const char* env = std::getenv("SALON_FUZZ_INPUTS"); env && *env)
      inputsPerSeed = std::max(1, std::atoi(env));
    if (const char* env = std::getenv("SALON_FUZZ_SEED"); env && *env)
      seeds = {static_cast<uint32_t>(std::strtoul(env, nullptr, 10))};
    if (const char* env = std::getenv("SALON_FUZZ_SECONDS"); env && *env) {
      seconds = std::atof(env);
      failureLimit = 1000;
    }
    if (const char* env = std::getenv("SALON_FUZZ_FINDINGS"); env && *env) {
      findings = env;
      fs::create_directories(findings);
    }
  }

  bool More(int i, std::chrono::steady_clock::time_point start) const {
    if (seconds > 0)
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds;
    return i < inputsPerSeed;
  }

  void Keep(const std::string& name, const Json& entry) const {
    if (!findings.empty()) WriteText(fs::path(findings) / name, entry.dump(1));
  }
  // How far a seed has gone, kept as it goes so that a crash leaves the count behind too.
  void Tally(uint32_t seed, const struct Tally& t) const {
    Keep("tally-" + std::to_string(seed) + ".json",
         Json{{"inputs", t.inputs}, {"accepted", t.accepted}, {"failures", t.failures}});
  }
};

// A refusal must be one line naming the file.
std::string BadRefusal(const Outcome& o) {
  if (o.ok) return {};
  if (o.error.find(o.file) == std::string::npos) return "the message does not name " + o.file;
  if (o.error.find('\n') != std::string::npos) return "the message is more than one line";
  return {};
}

// A long run has no ctest timeout over it: an input that runs for minutes is a hang, and the
// abort leaves it behind as current-<seed>.json.
class Watchdog {
 public:
  explicit Watchdog(bool on) {
    if (on) thread_ = std::thread([this] { Watch(); });
  }
  ~Watchdog() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  void Started() { started_ = Now(); }

 private:
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void Watch() {
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      if (Now() - started_ > 120) {
        std::fprintf(stderr, "fuzz: an input has run for 120 s: a hang\n");
        std::abort();
      }
    }
  }
  std::atomic<int64_t> started_{Now()};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Mutates seeds from `corpus` and feeds them until the campaign ends.
Tally Fuzz(const std::vector<Seed>& corpus, const fs::path& assets, const Campaign& campaign) {
  Tally t;
  const auto start = std::chrono::steady_clock::now();
  Watchdog watchdog(campaign.seconds > 0);
  for (uint32_t seed : campaign.seeds) {
    Mutator mutator(seed);
    std::mt19937 choose(seed * 2654435761u);
    for (int i = 0; campaign.More(i, start) && t.failures < campaign.failureLimit; ++i) {
      const Seed& s = corpus[choose() % corpus.size()];
      const std::string text = mutator.Mutate(s.text);
      const Json entry = CorpusEntry(s.kind, s.relative, text);
      campaign.Keep("current-" + std::to_string(seed) + ".json", entry);
      watchdog.Started();
      const Outcome o = Feed(s.kind, s.relative, s.text, text, assets);
      ++t.inputs;
      if (t.inputs % 50 == 0) campaign.Tally(seed, t);
      if (o.ok) {
        ++t.accepted;
        continue;
      }
      if (const std::string bad = BadRefusal(o); !bad.empty()) {
        ++t.failures;
        campaign.Keep("failure-" + std::to_string(seed) + "-" + std::to_string(i) + ".json", entry);
        ADD_FAILURE() << "seed " << seed << ", input " << i << " (" << s.relative << "): " << bad << ": "
                      << o.error << "\ninput:\n"
                      << text.substr(0, 2000);
      }
    }
    campaign.Tally(seed, t);
  }
  return t;
}

// The shipped assets copied to a folder of the test's own, so prefabs and data assets can be
// swapped for mutated ones.
class FuzzAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::RegisterAllTypes();
    spdlog::set_level(spdlog::level::off);  // bad assets log their message too; it is checked here
    assets = fs::path(folder.path()) / "assets";
    fs::copy(testing_support::AssetsFolder(), assets, fs::copy_options::recursive);
    oldRoot = engine::AssetDatabase::Root();
    engine::AssetDatabase::SetRoot(assets.string());
  }
  void TearDown() override {
    engine::AssetDatabase::UnloadAll();
    engine::AssetDatabase::SetRoot(oldRoot);
    spdlog::set_level(spdlog::level::info);
  }

  testing_support::TempFolder folder;
  fs::path assets;
  std::string oldRoot;
};

}  // namespace

TEST_F(FuzzAssets, MutatedDataLoadsOrIsRefusedWithOneMessage) {
  std::vector<Seed> corpus = Corpus(assets);
  ASSERT_GT(corpus.size(), 20u);
  const Tally t = Fuzz(corpus, assets, Campaign(2000));
  std::printf("loader fuzz: %d inputs, %d loaded, %d refused\n", t.inputs, t.accepted, t.inputs - t.accepted);
  // Mutations that leave a file loadable must be a minority, or the inputs test nothing but syntax.
  EXPECT_GT(t.inputs - t.accepted, t.inputs / 2);
}

// Saved games and scripts played into the shipped salon: what reaches the game's code rather
// than the loaders. Each input costs a scene load and seconds of frames, hence the small count.
TEST_F(FuzzAssets, MutatedSavesAndScriptsRunInTheSalon) {
  std::vector<Seed> corpus;
  for (const fs::path& f : SortedJson(SALON_FUZZ_STORES))
    corpus.push_back({Kind::Store, f.filename().string(), ReadText(f)});
  for (const fs::path& f : SortedJson(SALON_FUZZ_SCRIPTS))
    corpus.push_back({Kind::Run, f.filename().string(), ReadText(f)});
  ASSERT_GE(corpus.size(), 3u);
  const Tally t = Fuzz(corpus, assets, Campaign(12));
  std::printf("salon fuzz: %d inputs, %d ran clean, %d refused a step\n", t.inputs, t.accepted,
              t.inputs - t.accepted);
}

// Inputs that once broke something, kept as they were found: each must now load or be refused
// with one message naming its file, and never crash.
TEST_F(FuzzAssets, FoundInputsLoadOrAreRefused) {
  const std::vector<fs::path> files = SortedJson(SALON_FUZZ_CORPUS);
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    Json entry;
    std::string problem;
    ASSERT_TRUE(engine::ParseDataText(ReadText(f), entry, &problem)) << f << ": " << problem;
    const auto kind = KindNamed(entry.value("kind", ""));
    ASSERT_TRUE(kind) << f << ": no such kind";
    const std::string relative = entry.value("file", "");
    const std::string original = fs::exists(assets / relative) ? ReadText(assets / relative) : "";
    const Outcome o = Feed(*kind, relative, original, EntryText(entry), assets);
    EXPECT_EQ(BadRefusal(o), "") << f << ": " << o.error;
  }
}

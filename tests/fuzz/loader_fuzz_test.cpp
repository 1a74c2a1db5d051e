// Mutated copies of the shipped data fed to every loader: scenes, prefabs, data assets, animator
// controllers and scripts. Each input must either load or be refused with one message naming
// its file; a crash, an abort or a hang is a fault (the sanitizer pass turns memory errors into
// crashes). The seeds are fixed, so a failure repeats: the message names the seed and the input.
//
// SALON_FUZZ_INPUTS sets the number of inputs per seed (a longer local run).
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/script/script.hpp"
#include "tests/support/test_world.hpp"

namespace fs = std::filesystem;
using engine::Json;

namespace {

enum class Kind { Scene, Prefab, Resource, Animator, Script };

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

std::vector<Seed> Corpus(const fs::path& assets) {
  std::vector<Seed> seeds;
  auto add = [&](Kind kind, const fs::path& folder, const fs::path& base) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file() && e.path().extension() == ".json" && e.path().filename() != "build.json")
        files.push_back(e.path());
    std::sort(files.begin(), files.end());  // a fixed order: the seeds must mean the same inputs
    for (const fs::path& f : files) seeds.push_back({kind, fs::relative(f, base).string(), ReadText(f)});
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

Outcome Feed(const Seed& seed, const std::string& text, const fs::path& assets) {
  Outcome o;
  switch (seed.kind) {
    case Kind::Scene: {
      engine::World world;
      o.file = seed.relative;
      auto r = engine::LoadSceneText(world, text, seed.relative, /*place=*/false);
      for (engine::GameObject* root : r.roots) world.DiscardUnplaced(*root);
      o.ok = r.ok;
      o.error = r.error;
      break;
    }
    case Kind::Prefab: {
      // The mutated prefab in place of the shipped one, instanced by a scene.
      const fs::path file = assets / seed.relative;
      WriteText(file, text);
      engine::World world;
      const std::string name = fs::path(seed.relative).stem().string();
      auto r = engine::LoadSceneText(world, R"({"objects": [{"prefab": ")" + name + R"("}]})",
                                     "instance.json", false);
      for (engine::GameObject* root : r.roots) world.DiscardUnplaced(*root);
      WriteText(file, seed.text);
      o.ok = r.ok;
      o.error = r.error;
      o.file = fs::path(seed.relative).filename().string();
      break;
    }
    case Kind::Resource: {
      const fs::path file = assets / seed.relative;
      WriteText(file, text);
      engine::AssetDatabase::UnloadAll();
      std::string resource = fs::relative(file, assets / "Resources").replace_extension().string();
      o.ok = engine::AssetDatabase::Load(resource, &o.error) != nullptr;
      engine::AssetDatabase::UnloadAll();
      WriteText(file, seed.text);
      o.file = fs::path(seed.relative).filename().string();
      if (!o.ok && o.error.empty()) o.error = "(no message)";
      break;
    }
    case Kind::Animator: {
      auto r = engine::AnimatorController::Parse(text, seed.relative);
      o.ok = r.ok();
      o.error = r.error;
      o.file = seed.relative;
      break;
    }
    case Kind::Script: {
      engine::Script script;
      o.ok = engine::ParseScript(text, seed.relative, script, &o.error);
      if (o.ok) DecodeSetValues(script);
      o.file = seed.relative;
      break;
    }
  }
  return o;
}

int InputsPerSeed() {
  if (const char* env = std::getenv("SALON_FUZZ_INPUTS"); env && *env) return std::max(1, std::atoi(env));
  return 2000;
}

}  // namespace

TEST(LoaderFuzz, MutatedDataLoadsOrIsRefusedWithOneMessage) {
  testing_support::RegisterAllTypes();
  spdlog::set_level(spdlog::level::off);  // bad assets log their message too; it is checked here
  testing_support::TempFolder folder;
  const fs::path assets = fs::path(folder.path()) / "assets";
  fs::copy(testing_support::AssetsFolder(), assets, fs::copy_options::recursive);
  const std::string oldRoot = engine::AssetDatabase::Root();
  engine::AssetDatabase::SetRoot(assets.string());
  const std::vector<Seed> corpus = Corpus(assets);
  ASSERT_GT(corpus.size(), 20u);

  const uint32_t seeds[] = {1, 7, 2024};
  int inputs = 0;
  int accepted = 0;
  int failures = 0;
  for (uint32_t seed : seeds) {
    Mutator mutator(seed);
    std::mt19937 choose(seed * 2654435761u);
    for (int i = 0; i < InputsPerSeed() && failures < 5; ++i) {
      const Seed& s = corpus[choose() % corpus.size()];
      const std::string text = mutator.Mutate(s.text);
      const Outcome o = Feed(s, text, assets);
      ++inputs;
      if (o.ok) {
        ++accepted;
        continue;
      }
      const bool namesFile = o.error.find(o.file) != std::string::npos;
      const bool oneLine = o.error.find('\n') == std::string::npos;
      if (!namesFile || !oneLine) {
        ++failures;
        ADD_FAILURE() << "seed " << seed << ", input " << i << " (" << s.relative << "): " << o.error
                      << "\ninput:\n"
                      << text.substr(0, 2000);
      }
    }
  }
  engine::AssetDatabase::UnloadAll();
  engine::AssetDatabase::SetRoot(oldRoot);
  spdlog::set_level(spdlog::level::info);
  std::printf("loader fuzz: %d inputs, %d loaded, %d refused\n", inputs, accepted, inputs - accepted);
  // Mutations that leave a file loadable must be a minority, or the inputs test nothing but syntax.
  EXPECT_GT(inputs - accepted, inputs / 2);
}

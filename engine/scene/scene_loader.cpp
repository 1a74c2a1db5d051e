#include "engine/scene/scene_loader.hpp"
#include "engine/core/read_file.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/core/field_codec.hpp"
#include "engine/core/scoped_count.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/asset_database.hpp"

namespace engine {

namespace {

constexpr int kMaxPrefabDepth = 16;
constexpr size_t kMaxLoadObjects = 50000;

// Position in the list is the layer number, so "Default" is layer 0 until SetLayerNames replaces
// the whole list.
std::vector<std::string>& LayerNames() {
  static std::vector<std::string> names{"Default"};
  return names;
}

Json ParseText(const std::string& text, const std::string& file) {
  Json j;
  std::string problem;
  if (!ParseDataText(text, j, &problem)) throw LoadError(file + ": syntax error: " + problem);
  return j;
}

class Builder {
 public:
  Builder(World& world, LoadContext& ctx) : world_(world), ctx_(ctx) {}

  GameObject& Build(const Json& entry, Transform* parent) {
    if (!entry.is_object()) ctx_.Fail(std::string("expected an object entry, got ") + JsonTypeName(entry));
    if (entry.contains("prefab")) return BuildPrefab(entry, parent);
    // An entry without a name fails on the entry itself; one whose name is not a string fails at
    // its "name" key.
    return BuildPlain(entry, parent, entry.contains("name"));
  }

 private:
  GameObject& BuildPlain(const Json& entry, Transform* parent, bool requireName) {
    // contains() first: a const operator[] on a missing key is undefined behaviour in nlohmann.
    if (requireName && !(entry.contains("name") && entry["name"].is_string())) {
      ctx_.Push("name");
      ctx_.Fail("expected a string name");
    }
    if (!requireName && !entry.contains("name")) {
      ctx_.Fail("an object entry needs a name");
    }
    // Prefabs that each hold several of the next multiply: a few small files can ask for more
    // objects than memory holds, so a load stops far beyond any real scene.
    if (++load_->made > kMaxLoadObjects)
      ctx_.Fail("the load makes more than " + std::to_string(kMaxLoadObjects) +
                " objects (prefabs that hold many of each other?)");
    GameObject& go = world_.CreateUnplaced(entry["name"].get<std::string>(), parent);
    built_.push_back(&go);
    const bool isRoot = ctx_.scopeRoot == nullptr;
    if (isRoot) ctx_.scopeRoot = &go;
    ApplyObjectKeys(go, entry, /*allowPrefabKeys=*/false);
    if (isRoot) ctx_.scopeRoot = nullptr;
    return go;
  }

  // Keys shared by plain entries and prefab instances.
  void ApplyObjectKeys(GameObject& go, const Json& entry, bool isInstance) {
    // Only the keys present are touched. For an instance this runs on top of the finished prefab:
    // single values such as position replace the prefab's, while components and children are added
    // to those it already has.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      const std::string& key = it.key();
      // Push and Pop keep the path for error messages. A throw skips the Pop, which does no harm
      // because the context is dropped with the failed load.
      ctx_.Push(key);
      const Json& v = *it;
      if (key == "name") {
        FieldCodec<std::string>::Read(v, go.name, ctx_);
      } else if (key == "active") {
        bool active = true;
        FieldCodec<bool>::Read(v, active, ctx_);
        go.SetActive(active);  // unplaced: only the flag
      } else if (key == "layer") {
        if (v.is_string()) {
          const int layer = LayerIndex(v.get<std::string>());
          if (layer < 0) ctx_.Fail("unknown layer '" + v.get<std::string>() + "'");
          go.layer = layer;
        } else {
          FieldCodec<int>::Read(v, go.layer, ctx_);
          if (go.layer < 0 || go.layer > 31) ctx_.Fail("a layer is 0 to 31");
        }
      } else if (key == "tag") {
        FieldCodec<std::string>::Read(v, go.tag, ctx_);
      } else if (key == "position") {
        Vec3 p;
        FieldCodec<Vec3>::Read(v, p, ctx_);
        go.transform().SetLocalPosition(p);
      } else if (key == "rotation") {
        Vec3 e;
        FieldCodec<Vec3>::Read(v, e, ctx_);
        go.transform().SetLocalEulerAngles(e);
      } else if (key == "scale") {
        Vec3 s;
        FieldCodec<Vec3>::Read(v, s, ctx_);
        go.transform().SetLocalScale(s);
      } else if (key == "navigationStatic") {
        FieldCodec<bool>::Read(v, go.navigationStatic, ctx_);
      } else if (key == "surviveSceneLoads") {
        FieldCodec<bool>::Read(v, go.surviveSceneLoads, ctx_);
      } else if (key == "components") {
        if (!v.is_array()) ctx_.Fail(std::string("expected a list of components, got ") + JsonTypeName(v));
        for (size_t i = 0; i < v.size(); ++i) {
          ctx_.Push(i);
          AddComponent(go, v[i]);
          ctx_.Pop();
        }
      } else if (key == "children") {
        if (!v.is_array()) ctx_.Fail(std::string("expected a list of children, got ") + JsonTypeName(v));
        for (size_t i = 0; i < v.size(); ++i) {
          ctx_.Push(i);
          GameObject* scope = ctx_.scopeRoot;
          Build(v[i], &go.transform());
          ctx_.scopeRoot = scope;
          ctx_.Pop();
        }
      } else if (isInstance && (key == "prefab" || key == "overrides")) {
        // handled by BuildPrefab
      } else {
        ctx_.Fail("unknown key '" + key + "'");
      }
      ctx_.Pop();
    }
  }

  void AddComponent(GameObject& go, const Json& entry) {
    if (!entry.is_object()) ctx_.Fail(std::string("expected a component object, got ") + JsonTypeName(entry));
    if (!entry.contains("type") || !entry["type"].is_string())
      ctx_.Fail("a component needs a \"type\" string");
    const std::string type = entry["type"].get<std::string>();
    const TypeInfo* info = Registry::Global().Find(type);
    if (!info || info->kind != TypeKind::Component) {
      ctx_.Push("type");
      ctx_.Fail("unknown component type '" + type + "'");
    }
    // Attached before its fields are read, so the component already belongs to the object if a
    // field fails.
    Component& c = go.Attach(Registry::Global().CreateComponent(type));
    ReadComponentFields(c, *info, entry);
  }

  void ReadComponentFields(Component& c, const TypeInfo& info, const Json& fields) {
    void* obj = info.fromComponent(&c);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      if (it.key() == "type") continue;
      ctx_.Push(it.key());
      if (it.key() == "enabled") {
        bool enabled = true;
        FieldCodec<bool>::Read(*it, enabled, ctx_);
        c.SetEnabled(enabled);
      } else {
        const FieldInfo* f = info.FindField(it.key());
        if (!f) ctx_.Fail("unknown field '" + it.key() + "' of " + info.name);
        f->read(obj, *it, ctx_);
      }
      ctx_.Pop();
    }
  }

  GameObject& BuildPrefab(const Json& entry, Transform* parent) {
    ctx_.Push("prefab");
    if (!entry["prefab"].is_string()) ctx_.Fail("expected a prefab name");
    const std::string name = entry["prefab"].get<std::string>();
    std::string error;
    const std::string file = AssetDatabase::Resolve("prefabs/" + name + ".json", &error);
    if (file.empty()) ctx_.Fail(error);
    // Read once per load, however many instances the scene holds.
    auto cached = load_->prefabs.find(file);
    std::optional<std::string> text;
    if (cached == load_->prefabs.end()) {
      text = ReadWholeFile(file);
      if (!text) ctx_.Fail("prefab '" + name + "' does not exist (" + file + ")");
    }
    ctx_.Pop();
    // A prefab inside itself, however far down, would nest until the depth limit: said as the
    // cycle it is, naming every file on the way round.
    if (auto again = std::find(load_->chain.begin(), load_->chain.end(), name); again != load_->chain.end()) {
      std::string cycle;
      for (auto it = again; it != load_->chain.end(); ++it) cycle += *it + ".json > ";
      ctx_.Fail("prefab '" + name + "' contains itself: " + cycle + name + ".json");
    }
    if (++depth_ > kMaxPrefabDepth) ctx_.Fail("prefabs nest too deeply (a prefab that contains itself?)");
    const std::string instancedAt = ctx_.file + ": at " + ctx_.JsonPath();
    // Only the prefab's own file counts towards a cycle: the instance's children given by this
    // file (built below) may hold the same prefab again, one level further out.
    load_->chain.push_back(name);  // a failed load ends here, so only success pops it

    // The prefab's own entries report errors against its own file, with its root as scope.
    LoadContext inner;
    inner.file = file;
    inner.world = ctx_.world;
    inner.loadAsset = ctx_.loadAsset;
    Builder nested(world_, inner);
    nested.depth_ = depth_;
    nested.load_ = load_;
    GameObject* built = nullptr;
    try {
      if (cached == load_->prefabs.end()) cached = load_->prefabs.emplace(file, ParseText(*text, file)).first;
      const Json& prefab = cached->second;
      if (!prefab.is_object())
        inner.Fail(std::string("a prefab is one object entry, got ") + JsonTypeName(prefab));
      built = &nested.BuildPlain(prefab, parent, true);
    } catch (...) {
      built_.insert(built_.end(), nested.built_.begin(), nested.built_.end());  // freed by the caller
      throw;
    }
    GameObject& root = *built;
    built_.insert(built_.end(), nested.built_.begin(), nested.built_.end());
    for (auto& r : inner.refs) {
      r.instancedAt = instancedAt;  // the outermost instance is set last
      ctx_.refs.push_back(std::move(r));
    }
    --depth_;
    load_->chain.pop_back();

    ApplyObjectKeys(root, entry, /*isInstance=*/true);
    if (entry.contains("overrides")) {
      ctx_.Push("overrides");
      const Json& ov = entry["overrides"];
      if (!ov.is_object()) ctx_.Fail("expected an object of overrides");
      for (auto it = ov.begin(); it != ov.end(); ++it) {
        ctx_.Push(it.key());
        ApplyOverride(root, it.key(), *it);
        ctx_.Pop();
      }
      ctx_.Pop();
    }
    return root;
  }

  void ApplyOverride(GameObject& root, const std::string& target, const Json& fields) {
    // Split at the last colon, so the path may hold colons itself: "./Arm/Hand:Light" gives path
    // "./Arm/Hand" and type "Light". An empty path, as in ":Light", means the prefab's root.
    const size_t colon = target.rfind(':');
    if (colon == std::string::npos) ctx_.Fail("an override target is \"./Path:Type\"");
    const std::string path = target.substr(0, colon);
    const std::string type = target.substr(colon + 1);
    if (!fields.is_object())
      ctx_.Fail(std::string("expected an object of fields, got ") + JsonTypeName(fields));
    GameObject* go = ctx_.ResolveObject(path.empty() ? "." : path, &root);
    if (!go) ctx_.Fail("override target '" + path + "' is not in the prefab");
    for (auto& c : go->components()) {
      const TypeInfo* info = Registry::TypeOf(*c);
      // The first component of that type takes the fields; a second one of the same type on the
      // object cannot be reached.
      if (info && info->name == type) {
        GameObject* scope = ctx_.scopeRoot;
        const bool rereading = ctx_.rereading;
        // Gives the fields the prefab's root as scope instead of that of the entry holding the
        // instance. Both settings are put back afterwards so that the rest of the outer entry
        // reads as before.
        ctx_.scopeRoot = &root;
        ctx_.rereading = true;
        ReadComponentFields(*c, *info, fields);
        ctx_.scopeRoot = scope;
        ctx_.rereading = rereading;
        return;
      }
    }
    ctx_.Fail("override target '" + path + "' has no component " + type);
  }

 public:
  std::vector<GameObject*> built_;
  int depth_ = 0;
  // What the builders of one load share, kept by the outermost.
  struct Load {
    size_t made = 0;                                // objects made so far
    std::unordered_map<std::string, Json> prefabs;  // prefab files parsed, by file
    std::vector<std::string> chain;                 // the prefabs being built, outermost first
  };
  Load own_;
  Load* load_ = &own_;

 private:
  World& world_;
  LoadContext& ctx_;
};

}  // namespace

void SetLayerNames(const std::vector<std::string>& names) { LayerNames() = names; }

// With duplicate names the lowest index wins; -1 means no such layer.
int LayerIndex(const std::string& name) {
  const auto& names = LayerNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

namespace {

// Reports a failed load to the caller, or to the log when no caller takes the message.
void Report(const std::string& message, std::string* error) {
  if (error)
    *error = message;
  else
    spdlog::error("{}", message);
}

// Builds roots with `buildRoots`, then resolves references among them; on any failure frees
// everything built and reports the message. Nothing is placed here.
template <class BuildRoots>
std::optional<std::vector<GameObject*>> BuildUnplaced(World& world, const std::string& file,
                                                      BuildRoots buildRoots, std::string* error) {
  LoadContext ctx;
  ctx.file = file;
  ctx.world = &world;
  ctx.loadAsset = AssetDatabase::LoadForField;
  Builder builder(world, ctx);
  std::vector<GameObject*> roots;
  try {
    buildRoots(builder, ctx, roots);
    ctx.sceneRoots = roots;
    ctx.ResolveRefs();
  } catch (const std::exception& e) {
    // Nothing half-loaded is played: free what was built; no hook has run on it.
    // Every parentless object built so far, including a root whose entry failed halfway;
    // children go with their roots.
    std::vector<GameObject*> builtRoots;
    for (GameObject* g : builder.built_)
      if (!g->transform().parent()) builtRoots.push_back(g);
    for (GameObject* r : builtRoots) world.DiscardUnplaced(*r);
    Report(e.what(), error);
    return std::nullopt;
  }
  return roots;
}

}  // namespace

std::optional<std::vector<GameObject*>> LoadSceneText(World& world, const std::string& text,
                                                      const std::string& file, bool place,
                                                      std::string* error) {
  auto result = BuildUnplaced(
      world, file,
      [&](Builder& builder, LoadContext& ctx, std::vector<GameObject*>& roots) {
        const Json doc = ParseText(text, file);
        if (!doc.is_object()) ctx.Fail("a scene is an object with \"objects\"");
        for (auto it = doc.begin(); it != doc.end(); ++it)
          if (it.key() != "objects") {
            ctx.Push(it.key());
            ctx.Fail("unknown key '" + it.key() + "'");
          }
        if (!doc.contains("objects") || !doc["objects"].is_array())
          ctx.Fail("a scene needs an \"objects\" list");
        const Json& objects = doc["objects"];
        ctx.Push("objects");
        for (size_t i = 0; i < objects.size(); ++i) {
          ctx.Push(i);
          ctx.scopeRoot = nullptr;
          roots.push_back(&builder.Build(objects[i], nullptr));
          ctx.Pop();
        }
        ctx.Pop();
      },
      error);
  if (result && place) world.Place(*result);
  return result;
}

GameObject* InstantiatePrefab(World& world, const std::string& name, Transform* parent, std::string* error) {
  // An instance's creation hooks may instantiate again; one that makes its own prefab would do
  // so without end, so the chain is cut as deep as prefabs may nest in files.
  static int placing = 0;
  if (placing >= kMaxPrefabDepth) {
    Report("prefab " + name + ": instances made from the hooks of instances nest more than " +
               std::to_string(kMaxPrefabDepth) + " deep (a prefab that instantiates itself?)",
           error);
    return nullptr;
  }
  // Built as a root of its own, as in a scene of one instance: its paths are read from its root
  // alone, whatever the parent holds. Moved under the parent only once complete.
  auto roots = BuildUnplaced(
      world, "prefab " + name,
      [&](Builder& builder, LoadContext&, std::vector<GameObject*>& roots) {
        const Json entry = {{"prefab", name}};
        roots.push_back(&builder.Build(entry, nullptr));
      },
      error);
  if (!roots) return nullptr;
  GameObject& root = *roots->front();
  if (parent) root.transform().SetParent(parent, false);
  const Ref<GameObject> placed(&root);
  {
    const ScopedCount nested(placing);
    world.Place(root);
  }
  // Its own hooks may have taken it away again (a scene swapped from them).
  return placed.Get();
}

std::optional<std::vector<GameObject*>> LoadSceneFile(World& world, const std::string& file, bool place,
                                                      std::string* error) {
  const std::optional<std::string> text = ReadWholeFile(file);
  if (!text) {
    Report(file + ": cannot read the scene file", error);
    return std::nullopt;
  }
  return LoadSceneText(world, *text, file, place, error);
}

}  // namespace engine

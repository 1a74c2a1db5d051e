/*
 * Looks a name up among loaded templates, then among failures, and only then builds a one-object
 * scene and adopts its root.
 */
#include "game/core/prefab_templates.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"
#include "engine/scene/scene_loader.hpp"

namespace game {

engine::GameObject* PrefabTemplates::Get(engine::Transform& owner, const std::string& prefab, std::string* error) {
  // A template destroyed since leaves a dead handle, so the lookup falls through and loads the
  // prefab again.
  if (auto it = loaded_.find(prefab); it != loaded_.end())
    if (engine::GameObject* t = it->second.Get()) return t;
  if (auto it = failed_.find(prefab); it != failed_.end()) {
    if (error) *error = it->second;
    return nullptr;
  }
  engine::World& world = owner.gameObject().world();
  // Later calls with another owner keep using the first owner's holder for as long as it lives.
  if (!holder_) {
    engine::GameObject& h = world.CreateObject(kHolderName, &owner);
    h.SetActive(false);
    holder_ = &h;
  }
  nlohmann::json scene = {{"objects", nlohmann::json::array({{{"prefab", prefab}, {"active", false}}})}};
  engine::SceneLoadResult r = engine::LoadSceneText(world, scene.dump(), "prefab " + prefab, /*place=*/false);
  // A load that succeeds with zero or several roots is also remembered as a failure.
  if (!r.ok || r.roots.size() != 1) {
    const std::string message = r.ok ? "prefab " + prefab + ": expected one object" : r.error;
    spdlog::error("{}", message);
    failed_[prefab] = message;
    if (error) *error = message;
    return nullptr;
  }
  engine::GameObject& root = *r.roots.front();
  // Placing it inactive under the inactive holder runs no hooks: it is only ever cloned.
  root.transform().SetParent(&holder_->transform(), false);
  world.Place(root);
  // Assignment, unlike emplace, also replaces a destroyed template's dead handle.
  loaded_[prefab] = &root;
  return &root;
}

}  // namespace game

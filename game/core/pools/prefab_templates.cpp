#include "game/core/pools/prefab_templates.hpp"
#include "engine/core/log.hpp"

#include "engine/core/world.hpp"
#include "engine/scene/scene_loader.hpp"

namespace game {

engine::GameObject* PrefabTemplates::Get(engine::Transform& owner, const std::string& prefab,
                                         std::string* error) {
  if (auto it = loaded_.find(prefab); it != loaded_.end())
    if (engine::GameObject* t = it->second.Get()) return t;
  if (auto it = failed_.find(prefab); it != failed_.end()) {
    if (error) *error = it->second;
    return nullptr;
  }
  engine::World& world = owner.gameObject().world();
  if (!holder_) {
    engine::GameObject& h = world.CreateObject(kHolderName, &owner);
    h.SetActive(false);
    holder_ = &h;
  }
  std::string message;
  // Under the inactive holder no hook runs on it: it is only ever cloned.
  engine::GameObject* root = engine::InstantiatePrefab(world, prefab, &holder_->transform(), &message);
  if (!root) {
    engine::LogError("{}", message);
    failed_[prefab] = message;
    if (error) *error = message;
    return nullptr;
  }
  // Clones copy their original's own flag: they start inactive, as the pools expect.
  root->SetActive(false);
  loaded_[prefab] = root;
  return root;
}

}  // namespace game

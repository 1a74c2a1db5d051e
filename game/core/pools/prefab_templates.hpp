#pragma once
// Templates for pools: named prefabs (assets/prefabs/<name>.json) loaded once into inactive
// objects under a holder child of the owning manager, then cloned with World::Instantiate.
//
// A template is instanced under the inactive holder, so it runs no hooks, and is itself made
// inactive so its clones start so. A name that fails to load is remembered as failed (one
// message) and yields null from then on.
#include <string>
#include <unordered_map>

#include "engine/core/game_object.hpp"

namespace game {

class PrefabTemplates {
 public:
  static constexpr const char* kHolderName = "Templates";

  // The template for `prefab`, loading it under `owner`'s holder on first use; null when the
  // prefab is missing or bad (`error` gets the loader's message).
  engine::GameObject* Get(engine::Transform& owner, const std::string& prefab, std::string* error = nullptr);
  // The inactive holder (null before the first Get).
  engine::GameObject* holder() const { return holder_.Get(); }

 private:
  engine::Ref<engine::GameObject> holder_;
  std::unordered_map<std::string, engine::Ref<engine::GameObject>> loaded_;
  std::unordered_map<std::string, std::string> failed_;
};

}  // namespace game

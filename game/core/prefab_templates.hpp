#pragma once
// Templates for pools: named prefabs (assets/prefabs/<name>.json) loaded once into inactive
// objects under a holder child of the owning manager, then cloned with World::Instantiate.
//
// The scene loader builds prefabs only as part of a scene text, so a template is a one-object
// scene `{"objects": [{"prefab": name, "active": false}]}` loaded unplaced and moved under the
// holder before it is placed; being inactive it runs no hooks. A name that fails to load is
// remembered as failed (one message) and yields null from then on.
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

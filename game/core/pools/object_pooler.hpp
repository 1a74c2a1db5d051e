#pragma once
// Pooled scene objects by tag (the money bill, "money").
//
// Guarantees. From the start hook on, each tag owns a queue of clones made under the pooler's
// transform; nothing is ever removed from a queue. SpawnFromPool hands out the first idle (inactive)
// object from the head on, moved to the tail, put back under the pooler, rid of tweens its last user
// left running, activated, placed and rotated; only when every one is busy does the head go to the
// tail and a fresh clone of it (same name, made under the pooler, active) come after it. So play
// clones nothing once a pool is as big as what is out at once, and an idle head is a constant-time
// rotation. Assumptions. Users give an object back
// by deactivating it. The first pool entry of a tag wins; later ones are ignored. Undefined tags give null.
// Data. Tag -> list of checked handles, head first (TagPools); templates are named prefabs (see
// PrefabTemplates).
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "game/core/frame/static_singleton.hpp"
#include "game/core/pools/pool_records.hpp"
#include "game/core/pools/prefab_templates.hpp"
#include "game/core/pools/tag_pools.hpp"

namespace game {

class ObjectPooler : public Singleton<ObjectPooler> {
 public:
  bool overridePools = false;  // false: take the pools of "Scriptable Objects/ObjectPooler"
  std::vector<ObjectPoolerPool> pools;
  TagPools::Dictionary poolDictionary;

  void OnStart() override;

  // Null for an undefined tag (or before the start hook).
  engine::GameObject* SpawnFromPool(const std::string& tag, engine::Vec3 spawnPosition,
                                    engine::Quat spawnRotation);

  // The pool set-up the start hook runs (tests call it on a pooler they built by hand).
  void SetUpPools();

 private:
  engine::GameObject& MakeClone(engine::GameObject& original);
  engine::GameObject* Wake(engine::GameObject& idle, engine::Vec3 position, engine::Quat rotation);
  PrefabTemplates templates_;
};

}  // namespace game

#pragma once
// Pooled scene objects by tag (the money bill, "money").
//
// Guarantees. From the start hook on, each tag owns a queue of clones made under the pooler's
// transform; nothing is ever removed from a queue. SpawnFromPool looks at the head only: an idle
// (inactive) head is put back under the pooler, rid of tweens its last user left running,
// activated, placed and rotated to the tail; a busy head goes to the tail and a fresh clone of it
// (same name, made under the pooler, active) is appended after it and handed out. So play clones nothing once
// every pool is big enough, and a spawn is a constant-time rotation. Assumptions. Users give an object back
// by deactivating it. The first pool entry of a tag wins; later ones are ignored. Undefined tags give null.
// Data. Tag -> deque of checked handles (TagPools); templates are named prefabs (see PrefabTemplates).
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
  PrefabTemplates templates_;
};

}  // namespace game

#include "game/core/pools/object_pooler.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/frame/core_registration.hpp"
#include "game/core/pools/object_pooler_data.hpp"
#include "game/core/pools/tag_pools.hpp"

namespace game {

void ObjectPooler::OnStart() {
  if (IsRegisteredInstance()) SetUpPools();  // a duplicate is on its way out: no clones for it
}

void ObjectPooler::SetUpPools() {
  if (!overridePools) {
    if (ObjectPoolerData* data = DataManager::GetObjectPoolerData()) pools = data->objectPools;
  }
  for (const ObjectPoolerPool& pool : pools)
    TagPools::Add(poolDictionary, templates_, transform(), pool.tag, pool.templatePrefab, pool.size);
}

engine::GameObject* ObjectPooler::SpawnFromPool(const std::string& tag, engine::Vec3 spawnPosition,
                                                engine::Quat spawnRotation) {
  auto it = poolDictionary.find(tag);
  if (it == poolDictionary.end()) return nullptr;
  engine::GameObject* head = TagPools::TakeHead(it->second);
  if (!head) return nullptr;
  engine::GameObject* out = head;
  if (head->activeSelf()) {
    // Still in use: the pool grows by a copy of it.
    engine::GameObject& clone = MakeClone(*head);
    it->second.emplace_back(&clone);
    out = &clone;
  } else {
    // Users hand objects back by deactivating them wherever they are, often under something that
    // moves (a bill collected ends under the player). Taken back under the pooler before it wakes,
    // an object never follows its last user around, nor wakes inactive under a hidden parent.
    if (head->transform().parent() != &transform()) head->transform().SetParent(&transform());
    // Nor is it steered by a flight its last user left running when it gave it back.
    engine::Tweens::KillTweensOf(head->transform());
    head->SetActive(true);
  }
  out->transform().SetPosition(spawnPosition);
  out->transform().SetRotation(spawnRotation);
  return out;
}

engine::GameObject& ObjectPooler::MakeClone(engine::GameObject& original) {
  engine::GameObject& clone = world().Instantiate(original, &transform());
  clone.name = original.name;
  return clone;
}

void RegisterObjectPoolerTypes() {
  using namespace engine;
  RegisterRecord<ObjectPoolerPool>("ObjectPooler.Pool")
      .Field("tag", &ObjectPoolerPool::tag)
      .Field("template", &ObjectPoolerPool::templatePrefab)
      .Field("size", &ObjectPoolerPool::size)
      .Range(0, kMaxPoolSize);
  RegisterAsset<ObjectPoolerData>("ObjectPoolerData").Field("objectPools", &ObjectPoolerData::objectPools);
  RegisterComponent<ObjectPooler>("ObjectPooler")
      .Field("overridePools", &ObjectPooler::overridePools)
      .Field("pools", &ObjectPooler::pools);
}

}  // namespace game

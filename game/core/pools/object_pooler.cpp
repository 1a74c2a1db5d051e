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
  TagPools::Queue& queue = it->second;
  // A busy head is passed over for an idle object further on, which goes to the tail as the head
  // would: in a salon that never closes, bills wait on their stacks for minutes, and a pool that
  // cloned whenever its head was busy grew by a copy a payment for as long as the game ran.
  if (!queue.empty() && queue.front() && queue.front()->activeSelf()) {
    for (auto idle = queue.begin() + 1; idle != queue.end(); ++idle) {
      if (!*idle || (*idle)->activeSelf()) continue;
      engine::Ref<engine::GameObject> found = *idle;
      queue.erase(idle);
      queue.push_back(found);
      return Wake(*found, spawnPosition, spawnRotation);
    }
  }
  engine::GameObject* head = TagPools::TakeHead(queue);
  if (!head) return nullptr;
  if (!head->activeSelf()) return Wake(*head, spawnPosition, spawnRotation);
  // All in use: the pool grows by a copy.
  engine::GameObject& clone = MakeClone(*head);
  queue.emplace_back(&clone);
  clone.transform().SetPosition(spawnPosition);
  clone.transform().SetRotation(spawnRotation);
  return &clone;
}

engine::GameObject* ObjectPooler::Wake(engine::GameObject& idle, engine::Vec3 position,
                                       engine::Quat rotation) {
  // Users hand objects back by deactivating them wherever they are, often under something that
  // moves (a bill collected ends under the player). Taken back under the pooler before it wakes,
  // an object never follows its last user around, nor wakes inactive under a hidden parent.
  if (idle.transform().parent() != &transform()) idle.transform().SetParent(&transform());
  // Nor is it steered by a flight its last user left running when it gave it back.
  engine::Tweens::KillTweensOf(idle.transform());
  idle.SetActive(true);
  idle.transform().SetPosition(position);
  idle.transform().SetRotation(rotation);
  return &idle;
}

engine::GameObject& ObjectPooler::MakeClone(engine::GameObject& original) {
  engine::GameObject& clone = world().Instantiate(original, &transform());
  clone.name = original.name;
  return clone;
}

void RegisterObjectPoolerTypes() {
  engine::RegisterRecord<ObjectPoolerPool>("ObjectPooler.Pool")
      .Field("tag", &ObjectPoolerPool::tag)
      .Field("template", &ObjectPoolerPool::templatePrefab)
      .Field("size", &ObjectPoolerPool::size)
      .Range(0, kMaxPoolSize);
  engine::RegisterAsset<ObjectPoolerData>("ObjectPoolerData")
      .Field("objectPools", &ObjectPoolerData::objectPools);
  engine::RegisterComponent<ObjectPooler>("ObjectPooler")
      .Field("overridePools", &ObjectPooler::overridePools)
      .Field("pools", &ObjectPooler::pools);
}

}  // namespace game

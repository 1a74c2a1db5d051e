#include "game/core/pools/tag_pools.hpp"

#include "engine/core/world.hpp"

namespace game {

bool TagPools::Add(Dictionary& pools, PrefabTemplates& templates, engine::Transform& owner,
                   const std::string& tag, const std::string& prefab, int size, const Prepare& prepare) {
  if (pools.count(tag)) return false;  // the first entry of a tag wins
  Queue queue;
  engine::GameObject* templ = templates.Get(owner, prefab);
  engine::World& w = owner.gameObject().world();
  for (int i = 0; templ && i < size; ++i) {
    engine::GameObject& clone = w.Instantiate(*templ, &owner);
    clone.SetActive(false);
    if (prepare) prepare(clone);
    queue.emplace_back(&clone);
  }
  pools.emplace(tag, std::move(queue));
  return true;
}

engine::GameObject* TagPools::TakeHead(Queue& queue) {
  while (!queue.empty() && !queue.front()) queue.pop_front();
  if (queue.empty()) return nullptr;
  engine::GameObject* head = queue.front().Get();
  queue.pop_front();
  queue.emplace_back(head);
  return head;
}

}  // namespace game

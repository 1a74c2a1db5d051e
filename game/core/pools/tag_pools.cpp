/*
 * Fills each tag's queue once and then cycles through it, so a request gets the live clone handed
 * out longest ago.
 */
#include "game/core/pools/tag_pools.hpp"

#include <algorithm>

#include "engine/core/world.hpp"

namespace game {

bool TagPools::Add(Dictionary& pools, PrefabTemplates& templates, engine::Transform& owner,
                   const std::string& tag, const std::string& prefab, int size, const Prepare& prepare) {
  if (pools.count(tag)) return false;  // the first entry of a tag wins
  Queue queue;
  engine::GameObject* templ = templates.Get(owner, prefab);
  engine::World& w = owner.gameObject().world();
  // A null template skips the loop, yet the empty queue is still stored, so a later entry cannot
  // claim the tag.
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
  // Only the dead run at the front is erased: [dead, A, dead, B] returns A and leaves [dead, B,
  // A].
  queue.erase(queue.begin(), std::find_if(queue.begin(), queue.end(), [](const auto& r) { return bool(r); }));
  if (queue.empty()) return nullptr;
  engine::GameObject* head = queue.front().Get();
  std::rotate(queue.begin(), queue.begin() + 1, queue.end());  // the head goes to the tail
  return head;
}

}  // namespace game

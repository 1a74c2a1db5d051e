#pragma once
// The storage the object pooler and the particles manager share: per tag, a queue of clones of
// one template, handed out from the head and put back at the tail.
//
// Guarantees. Add gives a tag its queue once: `size` clones of the prefab's template, made under
// the owner and inactive (templates are), each passed to `prepare` before it is queued; a later
// entry with the same tag is ignored, its prefab not even loaded. A prefab that does not load
// gives the tag an empty queue (the template cache names it once). TakeHead drops the destroyed
// objects at the head (someone broke the pool contract), then moves the head to the tail and
// returns it: a constant-time rotation that never clones. What the head is then used for (grown
// past when busy, or taken as it is) is the owner's choice.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.hpp"
#include "game/core/pools/prefab_templates.hpp"

namespace game {

struct TagPools {
  TagPools() = delete;

  // Head first. A vector turned round in place: a pool is a few dozen objects, and a deque
  // turned round for ever allocates a new block every few hundred turns.
  using Queue = std::vector<engine::Ref<engine::GameObject>>;
  using Dictionary = std::unordered_map<std::string, Queue>;
  using Prepare = std::function<void(engine::GameObject& clone)>;

  // False (and nothing made) when `tag` has a queue already.
  static bool Add(Dictionary& pools, PrefabTemplates& templates, engine::Transform& owner,
                  const std::string& tag, const std::string& prefab, int size, const Prepare& prepare = {});
  // Null when the queue holds nothing alive.
  static engine::GameObject* TakeHead(Queue& queue);
};

}  // namespace game

// Cloning: a deep copy of an object's subtree through the registered fields. Unregistered state
// (caches, running routines) is not copied: a clone starts as the designer would have set it up.
#include <spdlog/spdlog.h>

#include "engine/core/field_codec.hpp"
#include "engine/core/scoped_count.hpp"
#include "engine/core/world.hpp"

namespace engine {

namespace {

struct ComponentPair {
  const Component* original;
  Component* copy;
  const TypeInfo* info;
};

// The original subtree is listed before anything is made: a clone placed under the original or
// one of its descendants lands in a child list the copy would otherwise walk into.
GameObject& CopyTree(World& world, const GameObject& original, Transform* parent, CloneContext& ctx,
                     std::vector<ComponentPair>& pairs) {
  struct Node {
    const GameObject* original;
    size_t parent;  // index into the list; the root's is its own
  };
  std::vector<Node> nodes{{&original, 0}};
  for (size_t i = 0; i < nodes.size(); ++i)
    for (Transform* child : nodes[i].original->transform().children())
      nodes.push_back({&child->gameObject(), i});
  std::vector<GameObject*> copies(nodes.size(), nullptr);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const GameObject& from = *nodes[i].original;
    GameObject& copy =
        world.CreateUnplaced(from.name, i == 0 ? parent : &copies[nodes[i].parent]->transform());
    copies[i] = &copy;
    copy.tag = from.tag;
    copy.layer = from.layer;
    copy.navigationStatic = from.navigationStatic;
    copy.surviveSceneLoads = from.surviveSceneLoads;
    if (!from.activeSelf()) copy.SetActive(false);  // unplaced: only the flag changes
    copy.transform().SetLocalPosition(from.transform().localPosition());
    copy.transform().SetLocalRotation(from.transform().localRotation());
    copy.transform().SetLocalScale(from.transform().localScale());
    ctx.map[&from] = &copy;
    for (const auto& c : from.components()) {
      const TypeInfo* info = Registry::TypeOf(*c);
      if (!info || !info->makeComponent) {
        spdlog::warn("clone of '{}' skips an unregistered component", from.name);
        continue;
      }
      auto fresh = info->makeComponent();
      Component& added = copy.Attach(std::move(fresh));
      if (!c->enabled()) added.SetEnabled(false);
      ctx.map[c.get()] = &added;
      pairs.push_back({c.get(), &added, info});
    }
  }
  return *copies[0];
}

struct ClonePose {
  Vec3 position;
  Quat rotation;
};

// A posed copy is posed before it is placed, so its first hooks see where it stands.
GameObject& CloneUnplaced(World& world, const GameObject& original, Transform* parent,
                          const ClonePose* pose) {
  CloneContext ctx;
  std::vector<ComponentPair> pairs;
  GameObject& copy = CopyTree(world, original, parent, ctx, pairs);
  if (pose) {
    copy.transform().SetPosition(pose->position);
    copy.transform().SetRotation(pose->rotation);
  }
  for (const auto& p : pairs)
    for (const auto& f : p.info->fields)
      f.copy(p.info->fromComponent(p.copy), p.info->fromComponent(const_cast<Component*>(p.original)), ctx);
  return copy;
}

}  // namespace

GameObject& World::Instantiate(const GameObject& original, Transform* parent) {
  GameObject& copy = CloneUnplaced(*this, original, parent, nullptr);
  PlaceClone(copy);
  return copy;
}

GameObject& World::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  const ClonePose pose{position, rotation};
  GameObject& copy = CloneUnplaced(*this, original, parent, &pose);
  PlaceClone(copy);
  return copy;
}

void World::PlaceClone(GameObject& copy) {
  ++instantiateCount_;
  // A clone's creation hooks may clone again; an object that clones itself as it is made would
  // do so until the stack gave out. Far down such a chain the copy is made but left inactive,
  // so its hooks wait for someone to activate it and the chain ends.
  constexpr int kMaxNestedClones = 64;
  if (cloning_ >= kMaxNestedClones) {
    spdlog::error(
        "clone of '{}' made from the creation hooks of clones more than {} deep (an object "
        "that clones itself as it is made?): left inactive",
        copy.name, kMaxNestedClones);
    copy.SetActive(false);  // unplaced: only the flag
  }
  const ScopedCount cloning(cloning_);
  Place(copy);
}

}  // namespace engine

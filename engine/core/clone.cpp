// Cloning: a deep copy of an object's subtree through the registered fields. Unregistered state
// (caches, running routines) is not copied: a clone starts as the designer would have set it up.
#include <spdlog/spdlog.h>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"

namespace engine {

namespace {

struct ComponentPair {
  const Component* original;
  Component* copy;
  const TypeInfo* info;
};

GameObject& CopyTree(World& world, const GameObject& original, Transform* parent, CloneContext& ctx,
                     std::vector<ComponentPair>& pairs) {
  GameObject& copy = world.CreateUnplaced(original.name, parent);
  copy.tag = original.tag;
  copy.layer = original.layer;
  if (!original.activeSelf()) copy.SetActive(false);  // unplaced: only the flag changes
  copy.transform().SetLocalPosition(original.transform().localPosition());
  copy.transform().SetLocalRotation(original.transform().localRotation());
  copy.transform().SetLocalScale(original.transform().localScale());
  ctx.map[&original] = &copy;
  for (const auto& c : original.components()) {
    const TypeInfo* info = Registry::TypeOf(*c);
    if (!info || !info->makeComponent) {
      spdlog::warn("clone of '{}' skips an unregistered component", original.name);
      continue;
    }
    auto fresh = info->makeComponent();
    Component& added = copy.Attach(std::move(fresh));
    if (!c->enabled()) added.SetEnabled(false);
    ctx.map[c.get()] = &added;
    pairs.push_back({c.get(), &added, info});
  }
  for (Transform* child : original.transform().children())
    CopyTree(world, child->gameObject(), &copy.transform(), ctx, pairs);
  return copy;
}

}  // namespace

GameObject& World::Instantiate(const GameObject& original, Transform* parent) {
  CloneContext ctx;
  std::vector<ComponentPair> pairs;
  GameObject& copy = CopyTree(*this, original, parent, ctx, pairs);
  for (const auto& p : pairs)
    for (const auto& f : p.info->fields)
      f.copy(p.info->fromComponent(p.copy), p.info->fromComponent(const_cast<Component*>(p.original)), ctx);
  ++instantiateCount_;
  Place(copy);
  return copy;
}

GameObject& World::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  CloneContext ctx;
  std::vector<ComponentPair> pairs;
  GameObject& copy = CopyTree(*this, original, parent, ctx, pairs);
  copy.transform().SetPosition(position);
  copy.transform().SetRotation(rotation);
  for (const auto& p : pairs)
    for (const auto& f : p.info->fields)
      f.copy(p.info->fromComponent(p.copy), p.info->fromComponent(const_cast<Component*>(p.original)), ctx);
  ++instantiateCount_;
  Place(copy);
  return copy;
}

}  // namespace engine

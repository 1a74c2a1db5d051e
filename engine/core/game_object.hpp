#pragma once
// A scene object: a name, a transform and the components that give it behaviour.
//
// Guarantees:
// - `activeInHierarchy()` is true when the object and every ancestor are active and the object
//   has been placed in the world (a scene or clone still being assembled reads false). It
//   changes at once, inside `SetActive` or a reparent, for the whole subtree, before any hook of
//   that change runs; hooks see the settled state of every object they can reach.
// - Lookups (`GetComponent` and family) skip components queued for destruction, so a component
//   destroyed this frame is gone to its neighbours before its memory is.
// - The `InChildren` lookups skip inactive objects unless asked; `GetComponentInParent` does
//   not look at activity.
// Cost: `GetComponent` walks this object's components in order (a few, one dynamic_cast each);
// the `InChildren` forms walk the subtree depth first; nothing allocates except the `out`
// vectors of the plural forms. Cache what a hot path looks up every frame.
// Assumption: main thread only, like the world that owns the object.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class GameObject final : public Object {
 public:
  GameObject(World& world, std::string objectName);
  ~GameObject() override;

  std::string name;
  std::string tag;
  int layer = 0;

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);
  bool isDestroyQueued() const { return destroyQueued_; }
  bool surviveSceneLoads = false;
  // Walkable floors and fixed obstacles the navigation mesh is baked from.
  bool navigationStatic = false;

  // Path from the scene root, "Salon/WashChair/Seat".
  std::string Path() const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = MakeComponent<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  Component& Attach(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (c->destroyQueued_)
        continue;
      else if (auto* t = dynamic_cast<T*>(c.get()))
        return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    // Appends without clearing out, which lets the recursive search gather a whole branch in one
    // vector.
    for (auto& c : components_)
      if (!c->destroyQueued_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  // Depth first, self first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    // An inactive object ends the search of its whole branch. The flag starts false, so a default
    // search finds nothing on an object the world has not activated yet.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (Transform* child : transform_.children())
      child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
  }
  // Self first, then ancestors.
  template <class T>
  T* GetComponentInParent() const {
    // Ignores the active flags, so a component on an inactive ancestor is found too.
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  void OnParentChanged();
  World* world_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set by the world once the object is placed
  bool destroyQueued_ = false;
  bool placed_ = false;  // false while a scene or clone is still being assembled
  bool dying_ = false;   // inside the world's destroy of its subtree
  size_t worldIndex_ = 0;
};

inline Transform& Component::transform() const { return owner_->transform(); }

// Defined here because it needs the complete GameObject, which component.hpp only
// forward-declares.
template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace engine

/*
 * Holds an object's own state and passes changes of activity, parent or components on to its
 * world.
 */
#include "engine/core/game_object.hpp"

#include "engine/core/world.hpp"

namespace engine {

GameObject::GameObject(World& world, std::string objectName)
    : name(std::move(objectName)), world_(&world), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  world_->RefreshActive(*this);
}

std::string GameObject::Path() const {
  std::string path = name;
  // Prepends each ancestor in turn: Seat, then WashChair/Seat, then Salon/WashChair/Seat.
  for (const Transform* p = transform_.parent(); p; p = p->parent()) path = p->gameObject().name + "/" + path;
  return path;
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  // Set before the world is told, since the component's transform() and GetComponent() go through
  // owner_.
  c.owner_ = this;
  c.world_ = world_;
  components_.push_back(std::move(component));
  world_->ObjectAttached(*this, c);
  return c;
}

void GameObject::OnParentChanged() { world_->ParentChanged(*this); }

}  // namespace engine

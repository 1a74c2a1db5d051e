#pragma once
// A marker for components that move their object themselves (a character controller, a
// navigation agent): while such a component is enabled, every collider of its object (and of
// children without a body of their own) is a kinematic body for trigger contacts. The physics
// system finds it by a dynamic cast, so a module above physics can mark its own components
// without physics knowing them; such a component calls PhysicsSystem::MarkBodiesDirty() from its
// enable and disable hooks.
namespace engine {

class KinematicBody {
 public:
  virtual ~KinematicBody() = default;
};

}  // namespace engine

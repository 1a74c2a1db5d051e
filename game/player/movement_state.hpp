#pragma once
// One way of moving the player (joystick, navigation agent). PlayerMovementManager holds the one
// active state and drives it: Enable() when it becomes active, UpdateMovements() every frame
// while active, Disable() when it is left. A state has no frame tick of its own, so an inactive
// state costs nothing and never reads input.
#include "engine/core/component.hpp"

namespace game {

class MovementState : public engine::Component {
 public:
  virtual void Enable() = 0;
  virtual void UpdateMovements() = 0;
  virtual void Disable() = 0;
};

}  // namespace game

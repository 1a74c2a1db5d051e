#pragma once
// The player's walk animation and its two controllers (walking empty-handed, walking with a
// customer on the back); the carrying logic swaps between them through `animator`.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Animator;
}

namespace game {

class PlayerAnimator : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  std::string defAnimation;  // controller names, as in assets/animators/<name>.json
  std::string carryinAnimation;

  // The animator's float "speed", passed through unchanged.
  void SetMoveAnimation(float unitSpeed);
};

// Registers PlayerAnimator with the engine; register_movement_types.cpp calls it.
void RegisterPlayerAnimatorType();

}  // namespace game

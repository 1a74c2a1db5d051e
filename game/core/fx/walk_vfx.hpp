#pragma once
// Footstep dust: the walk animation's events call these (registered as operations) on the
// player's animated object.
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class WalkVfx : public engine::Component {
 public:
  static constexpr const char* kTag = "walk";

  engine::Ref<engine::GameObject> leftFoot, rightFoot;

  void SpawnParticleLeft();
  void SpawnParticleRight();
};

}  // namespace game

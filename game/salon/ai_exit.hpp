#pragma once
// A door out of the game: a customer whose collider enters its trigger is deactivated. Anything
// else (the player, a carried item) passes through.
#include "engine/core/component.hpp"

namespace game {

class AiExit : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game

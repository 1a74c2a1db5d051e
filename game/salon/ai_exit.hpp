#pragma once
// A door out of the game: a customer that has paid and walks into its trigger is switched off
// once the customer itself (its position, not its collider, which a desk widens) stands inside
// the trigger's box, so it is seen walking out through the door. Switched off, it goes back to
// whoever pooled it. Anything else (the player, a carried item, a customer arriving or not yet
// paid) passes through.
//
// Guarantees. No allocation once `inside_` has grown to the most customers at the door at once.
// Assumptions. The trigger is a box collider on this object.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class AI;

class AiExit : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnUpdate() override;

  // Customers switched off here since the start.
  int customersGone = 0;

 private:
  std::vector<engine::Ref<AI>> inside_;
};

// Registers AiExit with the engine; register_salon_types.cpp calls it.
void RegisterAiExitType();

}  // namespace game

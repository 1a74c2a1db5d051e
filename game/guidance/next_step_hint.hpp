#pragma once
// The arrow after the tutorial. Once the tutorial is over (or switched off) the ground arrow
// still shows the next thing worth doing, by the same rules the tutorial's stages point by: a
// free chair while carrying a customer, money waiting on a stack, a site the balance can pay off,
// the desk while a customer waits there to pay, else the nearest customer to pick up. Without
// it a player who had built the first chair was left to find the desk, the yard and the sites by
// wandering.
//
// Guarantees. While a tutorial runs the hint's arrow is hidden (the tutorial's own arrow points).
// The salon is looked over `lookInterval` seconds apart, not every frame: finding what is worth
// doing walks every chair, stack, site and customer of the scene, which cost more than the rest of
// a salon frame together.
// Assumptions. `rules` is a GoalStage that is not one of the tutorial's stages (its goal only
// orders what comes first); `arrow` starts at the player.
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {
class GuideArrowRenderer;
}

namespace game {

class GoalStage;

class NextStepHint : public engine::Component {
 public:
  engine::Ref<GoalStage> rules;
  engine::Ref<engine::GuideArrowRenderer> arrow;
  float lookInterval = 0.25f;

  void OnUpdate() override;

 private:
  float sinceLook_ = 1e9f;  // look at once on the first frame
  bool found_ = false;
  engine::Vec3 point_{0.0f};
};

// Registers NextStepHint with the engine; register_guidance_types.cpp calls it.
void RegisterNextStepHintType();

}  // namespace game

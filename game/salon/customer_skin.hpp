#pragma once
// One complete look of a customer, as designer data. The skin left active in the scene is the
// customer's look; services switch its hair parts and recolour its nails.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {
class Animator;
class ParticleEffect;
class Shape;
}  // namespace engine

namespace game {

class CustomerSkin : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::GameObject> dirtyHair;   // active until washed
  engine::Ref<engine::GameObject> washedHair;  // inactive until washed
  engine::Ref<engine::GameObject> longHair;    // active until cut
  engine::Ref<engine::GameObject> shortHair;   // inactive until cut
  engine::Color manicuredNailMaterial{0.9f, 0.1f, 0.4f, 1.0f};
  engine::Ref<engine::Shape> leftNails;
  engine::Ref<engine::Shape> rightNails;
  std::vector<engine::Ref<engine::ParticleEffect>> sparkleParticlesOnHands;

  // Run-time only: the nails' colour before any manicure, taken the first time a visit begins,
  // so a customer coming round again shows bare nails.
  bool plainNailsKnown = false;
  engine::Color plainNails{0.9f, 0.85f, 0.8f, 1.0f};
};

// Registers CustomerSkin with the engine; register_salon_types.cpp calls it.
void RegisterCustomerSkinType();

}  // namespace game

#pragma once
// The carriable part of a customer. At the moment of pick-up (before the jump starts) it puffs
// the "aiPickup" effect, shrinks to `scaleSize` and grows back to its start size (each half
// `scaleTime` with `ease`), swaps its animator to the carried controller and stops its
// navigation agent; once put down again it restores the controller it had and walks on.
#include <string>

#include "engine/tween/ease.hpp"
#include "game/carry/pickupable.hpp"

namespace engine {
class NavMeshAgent;
}

namespace game {

class PickupableAi : public Pickupable {
 public:
  float scaleSize = 1.0f;
  float scaleTime = 0.2f;
  engine::Ease ease = engine::kDefaultEase;
  float defaultSize = 1.0f;
  std::string runTimeAnimController;  // controller name used while carried
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::NavMeshAgent> agent;
  std::string initialAnimController;  // recorded at pick-up, restored at drop

  void OnStart() override;
  void OnPickupStart() override;
  void OnPickupFinish() override;
  void OnDropFinish() override;

  static constexpr float kEffectLift = 0.1f;
};

// Registers PickupableAi with the engine; register_carry_types.cpp calls it.
void RegisterPickupableAiType();

}  // namespace game

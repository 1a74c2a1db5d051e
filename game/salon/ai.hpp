#pragma once
// A customer. It walks the navigation mesh, stands in lines, is carried and seated; this part
// owns its (empty) state machine, picks the visible skin and holds the effects and pop-up the
// chairs switch.
//
// Guarantees. At start the last skin in `customerSkins` that is active in the hierarchy becomes
// `activeCustomerSkin` (none active: the designer's value stays), and the customer's
// PickupableAi fires the seating triggers on that skin's animator.
// Assumptions. The object also carries PickupableAi, AiTileTarget, AiAnimator, one capsule
// collider and a navigation agent (the Customer prefab).
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "game/core/fsm/finite_state_machine.hpp"
#include "game/salon/customer_skin.hpp"

namespace engine {
class ParticleEffect;
}

namespace game {

class AI : public engine::Component {
 public:
  std::unique_ptr<FiniteStateMachine> fsm;
  engine::Ref<CustomerSkin> activeCustomerSkin;
  std::vector<engine::Ref<CustomerSkin>> customerSkins;
  engine::Ref<engine::ParticleEffect> hairCutParticle;
  engine::Ref<engine::ParticleEffect> hairCutImpactParticle;
  engine::Ref<engine::ParticleEffect> nailMakingParticle;
  engine::Ref<engine::GameObject> popUpTrans;

  void OnStart() override;
  void OnUpdate() override;

 private:
  void SetUpFsm();
  std::unique_ptr<FsmState> idle_;
};

}  // namespace game

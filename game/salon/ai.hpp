#pragma once
// A customer. It walks the navigation mesh, stands in lines, is carried and seated; this part
// owns its (empty) state machine, picks the visible skin and holds the effects and pop-up the
// chairs switch.
//
// Guarantees. At start the last skin in `customerSkins` that is active in the hierarchy becomes
// `activeCustomerSkin` (none active: the designer's value stays), and the customer's
// PickupableAi fires the seating triggers on that skin's animator. A customer wants one service
// (`wantedService`, or any when kNoService) and shows it on `wantBadge`; `servicePaid` is set
// once the worker serving it has been paid, so a restart never has that service paid again.
// BeginVisit makes a customer that has been round the salon before new again: the look of the
// given skin and hair colour, every service result undone, walking, carriable, unpaid.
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
class Shape;
}  // namespace engine

namespace game {

class AI : public engine::Component {
 public:
  // The services, in the order of the chairs' role flags.
  static constexpr int kNoService = -1;
  static constexpr int kWash = 0, kHaircut = 1, kManikur = 2, kServiceCount = 3;

  std::unique_ptr<FiniteStateMachine> fsm;
  engine::Ref<CustomerSkin> activeCustomerSkin;
  std::vector<engine::Ref<CustomerSkin>> customerSkins;
  engine::Ref<engine::ParticleEffect> hairCutParticle;
  engine::Ref<engine::ParticleEffect> hairCutImpactParticle;
  engine::Ref<engine::ParticleEffect> nailMakingParticle;
  engine::Ref<engine::GameObject> popUpTrans;
  int wantedService = kNoService;
  bool servicePaid = false;
  engine::Ref<engine::Shape> wantBadge;  // optional: shows the wanted service's colour

  void OnStart() override;
  void OnUpdate() override;

  // True when a chair of this role may serve this customer.
  bool Wants(int service) const { return wantedService == kNoService || wantedService == service; }
  // A fresh visit: skin `skin` of `customerSkins` (clamped), hair tinted `hair`, service `service`
  // shown in `badge` colour (its alpha 0: no badge).
  void BeginVisit(int skin, engine::Color hair, int service, engine::Color badge);
  // The look a finished service leaves (restored customers that were served before a restart).
  void ShowServed(int service);
  int SkinIndex() const;
  // The colour a wash leaves on hair of colour `hair`.
  static engine::Color WetHair(engine::Color hair);

 private:
  void SetUpFsm();
  void PickSkin(int index);
  std::unique_ptr<FsmState> idle_;
};

// Registers AI with the engine; register_salon_types.cpp calls it.
void RegisterAiType();

}  // namespace game

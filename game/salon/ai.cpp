#include "game/salon/ai.hpp"

#include "game/carry/pickupable_ai.hpp"

namespace game {

void AI::OnStart() {
  SetUpFsm();
  // No early exit: with several skins left on, the last one listed is the look.
  for (const auto& skin : customerSkins)
    if (skin && skin->gameObject().activeInHierarchy()) activeCustomerSkin = skin;
  if (PickupableAi* pickupable = GetComponent<PickupableAi>(); pickupable && activeCustomerSkin)
    pickupable->animator = activeCustomerSkin->animator;
}

void AI::SetUpFsm() {
  idle_ = std::make_unique<FsmState>();
  fsm = std::make_unique<FiniteStateMachine>(idle_.get());
}

void AI::OnUpdate() {
  if (fsm) fsm->Execute(fsm->Tick());
}

}  // namespace game

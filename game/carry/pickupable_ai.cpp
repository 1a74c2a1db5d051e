/*
 * Adds a customer's reactions to the moves of Pickupable, through its hooks. OnStart records the
 * size and finds the animator and agent; OnPickupStart uses them to switch the customer to its
 * carried state, and OnDropFinish undoes that once the drop's jump has landed.
 */
#include "game/carry/pickupable_ai.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/ease_names.hpp"
#include "engine/tween/tween.hpp"
#include "game/carry/pickupable_fields.hpp"
#include "game/core/fx/sfx_manager.hpp"
#include "game/core/pools/particles_manager.hpp"

namespace game {

void PickupableAi::OnStart() {
  // Only x is read, so the customer is taken to be scaled evenly on its axes.
  defaultSize = transform().localScale().x;
  anim = gameObject().GetComponentInChildren<engine::Animator>();
  agent = GetComponent<engine::NavMeshAgent>();
}

void PickupableAi::OnPickupStart() {
  if (ParticlesManager* particles = ParticlesManager::Instance())
    particles->SpawnParticle("aiPickup", transform().position() + engine::Up() * kEffectLift);

  // Shrink (or grow) and come back: the two halves run one after the other beside the jump.
  engine::Ref<engine::GameObject> self(&gameObject());
  // Copied so the second half needs only the object: it still grows back if this component is
  // removed meanwhile. At a scaleTime of 0.2 the full size returns after 0.4 s.
  const float back = defaultSize, time = scaleTime;
  const engine::Ease curve = ease;
  engine::Tweens::Scale(transform(), scaleSize, scaleTime)
      .SetEase(ease)
      .OnComplete([self, back, time, curve] {
        if (self) engine::Tweens::Scale(self->transform(), back, time).SetEase(curve);
      });

  if (anim) {
    // Read before the swap; afterwards it would give the carried controller.
    initialAnimController = anim->controllerName();
    anim->SetController(runTimeAnimController);
  }
  if (agent) agent->SetEnabled(false);
  if (SFXManager* sfx = SFXManager::instance()) sfx->PlayPickUp_1();
}

void PickupableAi::OnPickupFinish() { Pickupable::OnPickupFinish(); }

void PickupableAi::OnDropFinish() {
  // An empty name means no controller was recorded, so the animator keeps the one it has.
  if (anim && !initialAnimController.empty()) anim->SetController(initialAnimController);
  if (agent) agent->SetEnabled(true);
}

void RegisterPickupableAiType() {
  RegisterPickupable<PickupableAi>("PickupableAi")
      .Field("scaleSize", &PickupableAi::scaleSize)
      .Field("scaleTime", &PickupableAi::scaleTime)
      .Field("ease", &PickupableAi::ease)
      .Field("defaultSize", &PickupableAi::defaultSize)
      .Field("runTimeAnimController", &PickupableAi::runTimeAnimController)
      .Field("anim", &PickupableAi::anim)
      .Field("agent", &PickupableAi::agent)
      .Field("initialAnimController", &PickupableAi::initialAnimController);
}

}  // namespace game

/*
 * Moves a carried item between parents with tweens and fires hooks around the move. Pickup and
 * Drop run their start hook first, re-parent the item, then start a jump and a turn side by side.
 * The finish hook is left to the jump's completion, so both methods return while the item is still
 * in the air. Pickup takes its power and time from stats, Drop from its caller.
 */
#include "game/carry/pickupable.hpp"

#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/anim/squash.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/tween.hpp"
#include "game/carry/delayed_pickup.hpp"
#include "game/carry/pickupable_fields.hpp"
#include "game/core/data/tunable_stats.hpp"
#include "game/core/fx/sfx_manager.hpp"
#include "game/core/pools/particles_manager.hpp"

namespace game {

void Pickupable::OnCreate() {
  collider = GetComponent<engine::Collider>();
  ApplySharedStats(overrideStats, stats, &GeneralData::pickupable);
  // Made with the item, so a pick-up later allocates nothing.
  if (!GetComponent<engine::Squash>()) gameObject().AddComponent<engine::Squash>();
}

// An object without a Squash is left as it is.
void Pickupable::Squish(engine::GameObject& object, float amount, float seconds) {
  if (engine::Squash* s = object.GetComponent<engine::Squash>()) s->Play(amount, seconds);
}

void Pickupable::Pickup(engine::Transform& parent, engine::Vec3 desLocalPos) {
  OnPickupStart();
  // Must come before the jump: desLocalPos is measured in the new parent's space, and keeping the
  // world position lets the jump begin where the item stood.
  transform().SetParent(&parent, true);
  Squish(gameObject(), kLeaveStretch, kLeaveStretchTime);
  // The callback may outlive this component (RemoveAllComponents), never the object.
  engine::Ref<Pickupable> self(this);
  engine::Tweens::LocalJump(transform(), desLocalPos, stats.jumpPower, 1, stats.transferDuration)
      .OnComplete([self] {
        if (!self) return;
        self->OnPickupFinish();
        Squish(self->gameObject(), kLandSquash, kLandSquashTime);
      });
  // Given the same duration as the jump, so the item is upright when it lands.
  engine::Tweens::LocalRotate(transform(), engine::Vec3(0.0f), stats.transferDuration,
                              engine::RotateMode::Fast);
  if (collider) collider->SetEnabled(false);
  if (playSound)
    if (SFXManager* sfx = SFXManager::instance()) sfx->PlayPickUp_2();
}

void Pickupable::Drop(engine::Transform& parent, engine::Vec3 desLocalPos, engine::Ease ease, float jumpPower,
                      float jumpTime) {
  OnDropStart();
  transform().SetParent(&parent, true);
  engine::Ref<Pickupable> self(this);
  engine::Tweens::LocalJump(transform(), desLocalPos, jumpPower, 1, jumpTime)
      .SetEase(ease)
      .OnComplete([self] {
        if (self) self->OnDropFinish();
      });
  engine::Tweens::LocalRotate(transform(), engine::Vec3(0.0f), jumpTime, engine::RotateMode::Fast);
}

// An override has to call this version to keep the landing effect and the pop; the squash is
// played by Pickup's callback and does not depend on it.
void Pickupable::OnPickupFinish() {
  if (ParticlesManager* particles = ParticlesManager::Instance())
    particles->SpawnParticle("resourceReceive", transform().position(), transform());
  engine::Tweens::PunchScale(transform(), engine::Vec3(1.0f) * stats.punchScale, kPunchDuration, 1, 1.0f);
}

void Pickupable::RemoveAllComponents() {
  // The transform is part of the object, not a component, so every component goes. Destroys are
  // deferred, so the list stays intact while it is walked.
  std::vector<engine::Component*> all;
  gameObject().GetComponents<engine::Component>(all);
  for (engine::Component* c : all) world().Destroy(*c);
}

// Both classes register the same fields and operation, so data can swap one name for the other.
void RegisterPickupableTypes() {
  RegisterPickupable<Pickupable>("Pickupable");
  RegisterPickupable<DelayedPickup>("DelayedPickup");
}

}  // namespace game

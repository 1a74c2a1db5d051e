/*
 * Turns a call for one foot into a particle spawn at that foot's current position, with the effect
 * drawn from the shared ParticlesManager under a single tag.
 */
#include "game/core/fx/walk_vfx.hpp"

#include "engine/core/field_codec.hpp"
#include "game/core/frame/core_registration.hpp"
#include "game/core/pools/particles_manager.hpp"

namespace game {

namespace {
void SpawnAt(const engine::Ref<engine::GameObject>& foot) {
  ParticlesManager* particles = ParticlesManager::Instance();
  engine::GameObject* f = foot.Get();
  // Without a manager or a foot object the step just leaves no effect.
  if (!particles || !f) return;
  // The overload without a parent is used, so the effect is not attached to the foot.
  particles->SpawnParticle(WalkVfx::kTag, f->transform().position());
}
}  // namespace

void WalkVfx::SpawnParticleLeft() { SpawnAt(leftFoot); }
void WalkVfx::SpawnParticleRight() { SpawnAt(rightFoot); }

void RegisterWalkVfxType() {
  engine::RegisterComponent<WalkVfx>("WalkVfx")
      .Field("leftFoot", &WalkVfx::leftFoot)
      .Field("rightFoot", &WalkVfx::rightFoot)
      .Op("SpawnParticleLeft", &WalkVfx::SpawnParticleLeft)
      .Op("SpawnParticleRight", &WalkVfx::SpawnParticleRight);
}

}  // namespace game

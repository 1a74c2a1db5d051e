/*
 * Plays four fixed sounds through one null-checked helper, and registers the sources as fields and
 * the play methods as operations under their names.
 */
#include "game/core/fx/sfx_manager.hpp"

#include "engine/core/field_codec.hpp"
#include "game/core/frame/core_registration.hpp"

namespace game {

namespace {
// A reference that yields null is skipped, so a sound without a source stays silent.
void PlayFromStart(const engine::Ref<engine::AudioSource>& source) {
  if (engine::AudioSource* s = source.Get()) s->Play();
}
}  // namespace

void SFXManager::PlayChayrisXma() { PlayFromStart(chayrisXma); }
void SFXManager::PlayPickUp_1() { PlayFromStart(pickUp_1); }
void SFXManager::PlayPickUp_2() { PlayFromStart(pickUp_2); }
void SFXManager::PlayPickUp_3() { PlayFromStart(pickUp_3); }

// The registered names are separate string literals, so renaming a member does not rename its
// field or operation.
void RegisterSfxManagerType() {
  engine::RegisterComponent<SFXManager>("SFXManager")
      .Field("chayrisXma", &SFXManager::chayrisXma)
      .Field("pickUp_1", &SFXManager::pickUp_1)
      .Field("pickUp_2", &SFXManager::pickUp_2)
      .Field("pickUp_3", &SFXManager::pickUp_3)
      .Op("PlayChayrisXma", &SFXManager::PlayChayrisXma)
      .Op("PlayPickUp_1", &SFXManager::PlayPickUp_1)
      .Op("PlayPickUp_2", &SFXManager::PlayPickUp_2)
      .Op("PlayPickUp_3", &SFXManager::PlayPickUp_3);
}

}  // namespace game

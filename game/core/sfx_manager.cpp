/*
 * Plays one wired audio source per method, all through a shared helper that does nothing when the
 * reference no longer yields a source.
 */
#include "game/core/sfx_manager.hpp"

namespace game {

namespace {
void PlayFromStart(const engine::Ref<engine::AudioSource>& source) {
  if (engine::AudioSource* s = source.Get()) s->Play();
}
}  // namespace

void SFXManager::PlayChayrisXma() { PlayFromStart(chayrisXma); }
void SFXManager::PlayPickUp_1() { PlayFromStart(pickUp_1); }
void SFXManager::PlayPickUp_2() { PlayFromStart(pickUp_2); }
void SFXManager::PlayPickUp_3() { PlayFromStart(pickUp_3); }

}  // namespace game

/*
 * Compares a text with the copy taken at the previous late update, and plays a sound when the old
 * content is still the beginning of a longer one.
 */
#include "game/core/fx/typing_sound.hpp"

#include <string>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/fx/audio_source.hpp"
#include "engine/ui/text.hpp"
#include "game/core/frame/core_registration.hpp"

namespace game {

void TypingSound::OnLateUpdate() {
  const engine::Text* t = text.Get();
  if (!t) return;
  const std::size_t length = t->text.size();
  // Typing adds to what was there; a new line that replaces the old one starts from scratch.
  const bool grew = length > lastLength_ && t->text.compare(0, lastLength_, typed_) == 0;
  // The copy is refreshed before the early returns below, so growth while the text is disabled or
  // within the interval is not sounded later.
  typed_ = t->text;
  lastLength_ = length;
  if (!grew || !t->isActiveAndEnabled()) return;
  const double now = world().time.realtimeSinceStartup;
  // A tap that comes too soon is dropped, and lastTap_ keeps the time of the last accepted one.
  if (now - lastTap_ < minInterval) return;
  lastTap_ = now;
  if (engine::AudioSource* s = sound.Get()) s->Play();
}

void RegisterTypingSoundType() {
  engine::RegisterComponent<TypingSound>("TypingSound")
      .Field("text", &TypingSound::text)
      .Field("sound", &TypingSound::sound)
      .Field("minInterval", &TypingSound::minInterval);
}

}  // namespace game

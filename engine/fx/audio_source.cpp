/*
 * Turns play, stop and activation of a component into calls on the world's AudioSystem, keeping
 * the id of the last voice so that a new play can cut off the one before.
 */
#include "engine/fx/audio_source.hpp"

#include "engine/core/world.hpp"
#include "engine/fx/audio_system.hpp"

namespace engine {

void AudioSource::Play() {
  if (clip.empty()) return;  // nothing to hear; designers leave sources empty while sketching
  AudioSystem& audio = world().Service<AudioSystem>();
  audio.Stop(voice_);
  voice_ = audio.Play(clip, volume, pitch, loop, channel);
}

void AudioSource::Stop() {
  if (voice_ == 0) return;
  // FindService creates nothing, unlike Service, so stopping never brings an audio system into
  // being.
  if (AudioSystem* audio = world().FindService<AudioSystem>()) audio->Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  const AudioSystem* audio = world().FindService<AudioSystem>();
  return audio && audio->IsPlaying(voice_);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine

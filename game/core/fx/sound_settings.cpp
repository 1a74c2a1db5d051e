/*
 * Holds two volumes and carries them to the save data, the audio channels and the labels. Creation
 * loads both and a setter changes one, and each of these paths ends in Apply, which rewrites both
 * channels and both labels from the fields. The cycle methods only pick the next value and hand it
 * to the setters, so clamping and saving stay in one place.
 */
#include "game/core/fx/sound_settings.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/fx/audio_system.hpp"
#include "engine/ui/text.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/frame/core_registration.hpp"
#include "game/core/save/save_system_manager.hpp"

namespace game {

namespace {

// NaN and infinities become full volume. The finite check is needed because std::clamp would let
// NaN through.
float Clamp(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

std::string Label(const char* name, float volume) {
  return std::string(name) + " " + std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + "%";
}

}  // namespace

// The small margin pushes an exact quarter down to the one below: 0.5 gives floor(1.996) / 4 =
// 0.25, and 0.25 gives floor(0.996) / 4 = 0. A start of 0.6 gives floor(2.396) / 4 = 0.5.
float SoundSettings::NextStep(float volume) {
  if (volume <= 0.001f) return 1.0f;
  // Down to the next quarter below, whatever the start: a default between steps (60 %) leads into
  // the cycle rather than jumping to off.
  return std::floor((volume - 0.001f) * 4.0f) / 4.0f;
}

void SoundSettings::OnCreate() {
  const Settings* s = DataManager::GetSettings();
  // The settings asset only supplies the default, or 1 without one. The result is clamped
  // whichever source it came from.
  music_ = Clamp(SaveSystemManager::LoadField<float>(musicKey, s ? s->musicVolume : 1.0f));
  effects_ = Clamp(SaveSystemManager::LoadField<float>(effectsKey, s ? s->effectsVolume : 1.0f));
  Apply();
}

void SoundSettings::SetMusicVolume(float volume) {
  music_ = Clamp(volume);
  SaveSystemManager::SaveField<float>(musicKey, music_);
  Apply();
}

void SoundSettings::SetEffectsVolume(float volume) {
  effects_ = Clamp(volume);
  SaveSystemManager::SaveField<float>(effectsKey, effects_);
  Apply();
}

void SoundSettings::CycleMusicVolume() { SetMusicVolume(NextStep(music_)); }
void SoundSettings::CycleEffectsVolume() { SetEffectsVolume(NextStep(effects_)); }

void SoundSettings::Apply() {
  auto& audio = world().Service<engine::AudioSystem>();
  audio.SetChannelVolume(engine::SoundChannel::Music, music_);
  audio.SetChannelVolume(engine::SoundChannel::Effects, effects_);
  if (engine::Text* t = musicLabel.Get()) t->SetText(Label("Music", music_));
  if (engine::Text* t = effectsLabel.Get()) t->SetText(Label("Sounds", effects_));
}

void RegisterSoundSettingsType() {
  engine::RegisterComponent<SoundSettings>("SoundSettings")
      .Field("musicLabel", &SoundSettings::musicLabel)
      .Field("effectsLabel", &SoundSettings::effectsLabel)
      .Op("SetMusicVolume", &SoundSettings::SetMusicVolume)
      .Op("SetEffectsVolume", &SoundSettings::SetEffectsVolume)
      .Op("CycleMusicVolume", &SoundSettings::CycleMusicVolume)
      .Op("CycleEffectsVolume", &SoundSettings::CycleEffectsVolume);
}

}  // namespace game

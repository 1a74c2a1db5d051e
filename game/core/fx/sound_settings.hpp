#pragma once
// The player's two volume settings, music and effects, each 0..1. They start from the saved
// choice (first run: Settings.musicVolume and Settings.effectsVolume), are saved as soon as they
// change, and reach every sound through the audio system's channels: music loops on the music
// channel, everything else on the effects channel. The buttons step a setting down by quarters
// to off and then back to full, and their labels show it ("Music 50%").
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace engine {
class Text;
}

namespace game {

class SoundSettings : public engine::Component {
 public:
  engine::Ref<engine::Text> musicLabel;    // "Music 100%"
  engine::Ref<engine::Text> effectsLabel;  // "Sounds 100%"

  static inline const std::string musicKey = "musicVolume";
  static inline const std::string effectsKey = "effectsVolume";

  void SetMusicVolume(float volume);
  void SetEffectsVolume(float volume);
  // A quarter down each press; off goes back to full.
  void CycleMusicVolume();
  void CycleEffectsVolume();
  float musicVolume() const { return music_; }
  float effectsVolume() const { return effects_; }

  // The next step of a setting's cycle.
  static float NextStep(float volume);

  // At creation, so sounds that play on awake and the loops that start as the sound device
  // opens (before the first frame) already play at the player's volume.
  void OnCreate() override;

 private:
  void Apply();
  float music_ = 1.0f;
  float effects_ = 1.0f;
};

}  // namespace game

#pragma once
// A sound an object makes: one clip, played from its start on Play() (cutting off the previous
// play of this source) and on every activation when `playOnAwake` is set. Deactivating or
// destroying the object stops it. Sounds are not positional: volume is what the player hears.
// A source is silent until asked: `playOnAwake` is off unless the data turns it on, so a scene
// full of one-shot sources makes no noise at load.
#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/fx/audio_system.hpp"

namespace engine {

class AudioSource : public Component {
 public:
  std::string clip;  // name in the app's clip library
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  SoundChannel channel = SoundChannel::Effects;  // whose volume setting it follows

  void Play();
  void Stop();
  // False when silent (no output), when the clip ended and after Stop().
  bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  uint64_t voice_ = 0;
};

}  // namespace engine

// Effects and sound: an AudioSource plays a clip through the software mixer (no device: the
// example pulls the samples itself), the world logs every play for headless checks, and a
// particle burst destroys its object once its last particle has died.
//
// Run: build/release/examples/example_fx_sound_particles
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/clip_library.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/world.hpp"
#include "engine/fx/audio_source.hpp"
#include "engine/fx/audio_system.hpp"
#include "engine/fx/mixer_output.hpp"
#include "engine/fx/particle_effect.hpp"
#include "examples/example.hpp"

int main() {
  engine::ClipLibrary clips;
  engine::AudioClip beep{.name = "beep"};
  for (int i = 0; i < engine::kAudioSampleRate / 10; ++i)  // a tenth of a second of 440 Hz
    beep.samples.push_back(0.5f * std::sin(6.2831853f * 440.0f * i / engine::kAudioSampleRate));
  clips.Add(std::move(beep));
  engine::Mixer mixer;

  engine::World world;
  engine::AudioSystem& audio = world.Service<engine::AudioSystem>();
  audio.SetOutput(std::make_unique<engine::MixerOutput>(mixer, clips));

  engine::GameObject& bell = world.CreateUnplaced("Bell");  // no hooks until placed
  engine::AudioSource& source = bell.AddComponent<engine::AudioSource>();
  source.clip = "beep";
  source.playOnAwake = true;  // sources are silent until asked; this one asks at once
  world.Place(bell);
  std::vector<float> out(2 * 480);  // 10 ms of stereo
  mixer.Mix(out.data(), 480);
  float loudest = 0;
  for (float s : out) loudest = std::max(loudest, std::abs(s));

  engine::GameObject& puff = world.CreateObject("Puff");
  engine::ParticleEffect& effect = puff.AddComponent<engine::ParticleEffect>();  // plays on awake
  effect.burstCount = 12;
  effect.startLifetime = 0.5f;
  effect.stopAction = engine::ParticleStopAction::Destroy;
  engine::Ref<engine::GameObject> puffRef(&puff);
  world.Step();
  const int burst = effect.particleCount();
  world.Advance(2.0);

  return example::Report({
      {"the source's clip reaches the mixer's output", source.isPlaying() && loudest > 0.1f},
      {"the world logs the play by clip name", audio.PlayCount("beep") == 1},
      {"the burst leaves at the first step", burst == 12},
      {"the effect destroys its object once its particles have died", !puffRef},
  });
}

/*
 * Describes the effects components by name: each type is registered with its settable fields as
 * pairs of a name and a member pointer, and the two that play also expose operations. Fields of
 * enum type need a table of names, which the EnumNames specialisations supply ahead of the
 * registration, since C++ wants a specialisation declared before any use that would instantiate
 * the template.
 */
#include "engine/fx/fx_registration.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/fx/audio_source.hpp"
#include "engine/fx/guide_arrow_renderer.hpp"
#include "engine/fx/particle_effect.hpp"

namespace engine {

// Stop actions read and write by name in scene files. Only this file registers fields of this
// type, so the names live here.
template <>
struct EnumNames<ParticleStopAction> {
  static const std::vector<std::string>* Names() {
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid.
    static const std::vector<std::string> names{"None", "Deactivate", "Destroy"};
    return &names;
  }
};

template <>
struct EnumNames<SoundChannel> {
  static const std::vector<std::string>* Names() {
    // The names stand in the order SoundChannel declares its values: Effects is 0, Music is 1.
    static const std::vector<std::string> names{"Effects", "Music"};
    return &names;
  }
};

void RegisterFxTypes() {
  RegisterComponent<ParticleEffect>("ParticleEffect")
      .Field("duration", &ParticleEffect::duration)
      .Field("looping", &ParticleEffect::looping)
      .Field("playOnAwake", &ParticleEffect::playOnAwake)
      .Field("stopAction", &ParticleEffect::stopAction)
      .Field("burstCount", &ParticleEffect::burstCount)
      .Field("rateOverTime", &ParticleEffect::rateOverTime)
      .Field("startSpeed", &ParticleEffect::startSpeed)
      .Field("startSize", &ParticleEffect::startSize)
      .Field("startColor", &ParticleEffect::startColor)
      .Field("startLifetime", &ParticleEffect::startLifetime)
      .Field("gravity", &ParticleEffect::gravity)
      .Field("coneAngle", &ParticleEffect::coneAngle)
      .Field("worldSpace", &ParticleEffect::worldSpace)
      .Field("fadeOut", &ParticleEffect::fadeOut)
      .Field("maxParticles", &ParticleEffect::maxParticles)
      .Op("Play", &ParticleEffect::Play)
      .Op("Stop", &ParticleEffect::Stop);
  // The voice id is left out on purpose of copying: World::Instantiate copies registered fields,
  // so a clone starts with no voice and cannot stop the sound of its original.
  RegisterComponent<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("channel", &AudioSource::channel)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop);
  // The lower bound follows wayInterval; at 0 the time check in OnLateUpdate never holds the
  // lookup back, so the way is looked up on every frame the arrow follows a path and draws.
  RegisterComponent<GuideArrowRenderer>("GuideArrowRenderer")
      .Field("target", &GuideArrowRenderer::target)
      .Field("visible", &GuideArrowRenderer::visible)
      .Field("color", &GuideArrowRenderer::color)
      .Field("width", &GuideArrowRenderer::width)
      .Field("origin", &GuideArrowRenderer::origin)
      .Field("followPath", &GuideArrowRenderer::followPath)
      .Field("wayInterval", &GuideArrowRenderer::wayInterval)
      .Min(0.0);
}

}  // namespace engine

/*
 * Builds a queue of effect clones for each tag at start and serves spawns from those queues.
 * Set-up walks the particle list and passes TagPools a callback that prepares a clone's effect and
 * audio. Spawning then takes the head, places it and activates it, and the activation is what
 * starts the effect. Haptics live in a separate map by tag, filled in the same pass, so a spawn
 * looks its tag up in both.
 */
#include "game/core/pools/particles_manager.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/fx/haptics.hpp"
#include "engine/fx/particle_effect.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/frame/core_registration.hpp"
#include "game/core/pools/object_pooler_data.hpp"
#include "game/core/pools/pool_records.hpp"
#include "game/core/pools/tag_pools.hpp"

namespace game {

namespace {
// A clone's effect replays on every activation and hands itself back by deactivating.
void PrepareEffect(engine::GameObject& clone) {
  // An object without a ParticleEffect is left as it is, so nothing set here makes it deactivate
  // itself.
  if (engine::ParticleEffect* fx = clone.GetComponent<engine::ParticleEffect>()) {
    fx->playOnAwake = true;
    fx->stopAction = engine::ParticleStopAction::Deactivate;
  }
}

// Removes the source the clone brought from its template before adding one built from the options,
// so the old sound does not play beside the new one. The clone owns the new source; the caller
// only gets a reference.
engine::AudioSource& ReplaceAudio(engine::GameObject& clone, const ParticleOptions& o) {
  if (engine::AudioSource* old = clone.GetComponent<engine::AudioSource>()) clone.world().Destroy(*old);
  auto& source = clone.AddComponent<engine::AudioSource>();
  source.clip = o.audioClip;
  source.volume = o.volume;
  source.pitch = o.pitch;
  source.playOnAwake = true;
  return source;
}
}  // namespace

void ParticlesManager::OnStart() {
  if (IsRegisteredInstance()) SetUpParticles();  // a duplicate is on its way out: no clones for it
}

void ParticlesManager::SetUpParticles() {
  if (!overrideParticles) {
    // If no data asset is found, the component's own list stays in use even with the override off.
    if (ParticleManagerData* data = DataManager::GetParticlesData()) particles = data->particles;
  }
  // One slot for each list entry, null unless that entry overrides its audio. The size must be set
  // before the loop, because the callback below writes by index.
  audioSources.assign(particles.size(), nullptr);
  for (size_t e = 0; e < particles.size(); ++e) {
    const ParticlesManagerParticle& p = particles[e];
    const ParticleOptions& o = p.options;
    const bool added = TagPools::Add(particleDictionary, templates_, transform(), p.tag, o.templatePrefab,
                                     o.poolSize, [&](engine::GameObject& clone) {
                                       PrepareEffect(clone);
                                       // Each call for the same entry overwrites its slot, so with
                                       // several clones it refers to the source made last.
                                       if (o.overrideAudio) audioSources[e] = &ReplaceAudio(clone, o);
                                     });
    // A repeated tag is ignored entirely, haptics included.
    if (added && o.useHaptic) hapticValuesDict[p.tag] = o.hapticPower;
  }
}

engine::GameObject* ParticlesManager::SpawnParticle(const std::string& tag, engine::Vec3 spawnPosition) {
  auto it = particleDictionary.find(tag);
  if (it == particleDictionary.end()) return nullptr;
  // The head is taken even if it is still active, and no clone is added here, unlike in
  // ObjectPooler. The pool size therefore caps how many effects of a tag can be out at once.
  engine::GameObject* fx = TagPools::TakeHead(it->second);
  if (!fx) return nullptr;
  // Placed before it is activated, so an effect that plays on activation starts at the new
  // position and not where it was last used.
  fx->transform().SetPosition(spawnPosition);
  fx->SetActive(true);
  // Only tags that use haptics have an entry; find leaves the map unchanged for the others, where
  // operator[] would insert one.
  if (auto h = hapticValuesDict.find(tag); h != hapticValuesDict.end())
    world().Service<engine::Haptics>().Vibrate(h->second);
  return fx;
}

engine::GameObject* ParticlesManager::SpawnParticle(const std::string& tag, engine::Vec3 spawnPosition,
                                                    engine::Transform& parent) {
  // Lookup, activation and haptics all happen in the other overload, before the effect is
  // attached. A null result is passed on and the parent is left untouched.
  engine::GameObject* fx = SpawnParticle(tag, spawnPosition);
  if (fx) fx->transform().SetParent(&parent, true);
  return fx;
}

// Drops the spawned object, so an undefined tag simply has no effect.
void ParticlesManager::TestSpawn(std::string tag) { SpawnParticle(tag, engine::Vec3(0.0f, 1.0f, 0.0f)); }

void RegisterParticlesManagerTypes() {
  using O = ParticleOptions;
  engine::RegisterRecord<O>("ParticlesManager.Particle.Options")
      .Field("template", &O::templatePrefab)
      .Field("poolSize", &O::poolSize)
      .Range(0, kMaxPoolSize)
      .Field("useHaptic", &O::useHaptic)
      .Field("hapticPower", &O::hapticPower)
      .Field("overrideAudio", &O::overrideAudio)
      .Field("audioClip", &O::audioClip)
      .Field("volume", &O::volume)
      .Field("pitch", &O::pitch);
  engine::RegisterRecord<ParticlesManagerParticle>("ParticlesManager.Particle")
      .Field("tag", &ParticlesManagerParticle::tag)
      .Field("options", &ParticlesManagerParticle::options);
  engine::RegisterAsset<ParticleManagerData>("ParticleManagerData")
      .Field("particles", &ParticleManagerData::particles);
  engine::RegisterComponent<ParticlesManager>("ParticlesManager")
      .Field("overrideParticles", &ParticlesManager::overrideParticles)
      .Field("particles", &ParticlesManager::particles)
      .Op("TestSpawn", &ParticlesManager::TestSpawn);
}

}  // namespace game

#pragma once
// Pooled particle effects by tag, with optional sound and haptic pulse.
//
// Guarantees. From the start hook on, each tag owns a queue of effect clones under the manager;
// each clone's root ParticleEffect plays whenever it is activated and deactivates its object
// when it stops, so an idle effect is an inactive one. SpawnParticle takes the head without
// checking it (with more simultaneous spawns than poolSize the oldest running effect jumps to
// the new place), moves it, activates it and rotates it to the tail; a tag with haptics pulses
// the device on every spawn. With overrideAudio each clone gets a fresh AudioSource that plays
// its clip on activation, replacing the one the template brought. No cloning happens after the
// start hook. The first entry of a tag wins, its haptic setting included; undefined tags give
// null.
// Data. Tag -> list of checked handles, head first (TagPools), tag -> haptic milliseconds.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/fx/audio_source.hpp"
#include "game/core/frame/static_singleton.hpp"
#include "game/core/pools/pool_records.hpp"
#include "game/core/pools/prefab_templates.hpp"
#include "game/core/pools/tag_pools.hpp"

namespace game {

class ParticlesManager : public Singleton<ParticlesManager> {
 public:
  bool overrideParticles = false;  // false: take the effects of "Scriptable Objects/Particles"
  std::vector<ParticlesManagerParticle> particles;
  TagPools::Dictionary particleDictionary;
  std::unordered_map<std::string, int> hapticValuesDict;
  // Per entry of `particles`: the audio source added to its latest clone (overrideAudio only).
  std::vector<engine::Ref<engine::AudioSource>> audioSources;

  void OnStart() override;

  engine::GameObject* SpawnParticle(const std::string& tag, engine::Vec3 spawnPosition);
  // The same, then re-parented to `parent` keeping its world position.
  engine::GameObject* SpawnParticle(const std::string& tag, engine::Vec3 spawnPosition,
                                    engine::Transform& parent);
  // Designer test action: spawns `tag` at (0, 1, 0).
  void TestSpawn(std::string tag);

  // The effect set-up the start hook runs (tests call it on a manager they built by hand).
  void SetUpParticles();

 private:
  PrefabTemplates templates_;
};

}  // namespace game

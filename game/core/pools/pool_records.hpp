#pragma once
// Pool and effect definitions, shared by the pooler and particle manager components and their
// data assets. Templates are named prefabs (assets/prefabs/<name>.json).
#include <string>
#include <vector>

namespace game {

struct ObjectPoolerPool {
  std::string tag;
  std::string templatePrefab;  // the template scene object to clone
  int size = 0;
};

// Every pooled object is made when the scene starts: a pool past this would take the memory
// and the start-up time of the whole game for one kind of effect.
inline constexpr int kMaxPoolSize = 1000;

struct ParticleOptions {
  std::string templatePrefab;
  int poolSize = 0;
  bool useHaptic = false;
  int hapticPower = 0;
  bool overrideAudio = false;
  std::string audioClip;
  float volume = 1;
  float pitch = 1;
};

struct ParticlesManagerParticle {
  std::string tag;
  ParticleOptions options;
};

}  // namespace game

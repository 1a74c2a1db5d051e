/*
 * Asset types holding the shared pool lists, which the two pool managers copy at set-up unless
 * their override flag is set.
 */
#pragma once
#include <vector>

#include "engine/core/asset.hpp"
#include "game/core/pools/pool_records.hpp"

namespace game {

// "Scriptable Objects/ObjectPooler".
class ObjectPoolerData : public engine::Asset {
 public:
  std::vector<ObjectPoolerPool> objectPools;
};

// "Scriptable Objects/Particles".
class ParticleManagerData : public engine::Asset {
 public:
  std::vector<ParticlesManagerParticle> particles;
};

}  // namespace game

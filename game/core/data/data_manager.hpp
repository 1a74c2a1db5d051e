#pragma once
// Cached access to the four data assets by resource path. The cache outlives scene loads; an
// asset that was unloaded reads as none and is loaded again on the next call. A file that failed
// to load is not read again while the asset root stays the same (its error is said once); the
// settings then read as their defaults, the other assets as none.
#include "engine/core/object.hpp"
#include "game/core/data/general_data.hpp"
#include "game/core/data/settings.hpp"
#include "game/core/pools/object_pooler_data.hpp"

namespace game {

class DataManager {
 public:
  static GeneralData* GetGeneralData();
  static ObjectPoolerData* GetObjectPoolerData();
  static ParticleManagerData* GetParticlesData();
  static Settings* GetSettings();

  static inline engine::Ref<GeneralData> generalData;
  static inline engine::Ref<ObjectPoolerData> objectPoolerData;
  static inline engine::Ref<ParticleManagerData> particlesData;
  static inline engine::Ref<Settings> settings;

  // How many times an asset was actually read from its file (a cache check).
  static inline int loads = 0;
};

}  // namespace game

/*
 * Hands out the data assets from static references, loading each through Cached on first request
 * and counting the loads that succeed.
 */
#include "game/core/data_manager.hpp"

#include "engine/scene/asset_database.hpp"

namespace game {

namespace {
template <class T>
T* Cached(engine::Ref<T>& cache, const char* path) {
  if (T* t = cache.Get()) return t;
  // A failure leaves the reference null, so the next call asks the database again; callers of each
  // getter must test for null.
  T* loaded = engine::AssetDatabase::Load<T>(path);
  if (loaded) ++DataManager::loads;
  cache = loaded;
  return loaded;
}
}  // namespace

GeneralData* DataManager::GetGeneralData() { return Cached(generalData, "Scriptable Objects/GeneralData"); }
ObjectPoolerData* DataManager::GetObjectPoolerData() {
  return Cached(objectPoolerData, "Scriptable Objects/ObjectPooler");
}
ParticleManagerData* DataManager::GetParticlesData() { return Cached(particlesData, "Scriptable Objects/Particles"); }
Settings* DataManager::GetSettings() { return Cached(settings, "Scriptable Objects/Settings"); }

}  // namespace game

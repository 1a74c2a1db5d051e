/*
 * Loads the shared data assets on first use, hands out the same objects afterwards, and registers
 * the fields through which the records are read. Each getter goes through Cached, which tries the
 * live reference, then the list of failed paths, and last the asset database. The references and
 * the load counter are static, so one load serves all callers. The settings getter alone replaces
 * a failed load by an object of its own.
 */
#include "game/core/data/data_manager.hpp"

#include <map>
#include <string>

#include "engine/core/field_codec.hpp"
#include "engine/scene/asset_database.hpp"
#include "game/core/data/stats_records.hpp"
#include "game/core/frame/core_registration.hpp"

namespace game {

namespace {
// An asset whose file failed (damaged, missing) is not read again from the same asset root: the
// getters are called every frame, and the file's one error message would become thousands.
std::map<std::string, std::string>& FailedLoads() {
  // Maps a resource path to the asset root under which it failed. Built on the first call, so it
  // does not depend on the order of static initialisation.
  static std::map<std::string, std::string> rootByPath;
  return rootByPath;
}

template <class T>
T* Cached(engine::Ref<T>& cache, const char* path) {
  // A live asset returns before the failed list is searched, so the usual call builds no string
  // and does no map lookup.
  if (T* t = cache.Get()) return t;
  auto failed = FailedLoads().find(path);
  if (failed != FailedLoads().end()) {
    // Under the same root the file is left alone. A path that failed under root A is skipped while
    // the root is A; once the root is B, its entry is dropped and the file gets one new try.
    if (failed->second == engine::AssetDatabase::Root()) return nullptr;
    FailedLoads().erase(failed);
  }
  T* loaded = engine::AssetDatabase::Load<T>(path);
  if (loaded)
    ++DataManager::loads;
  else
    FailedLoads()[path] = engine::AssetDatabase::Root();
  // A failed load stores null here, so the next call gets past the first test and is stopped by
  // the failed list instead.
  cache = loaded;
  return loaded;
}
}  // namespace

GeneralData* DataManager::GetGeneralData() { return Cached(generalData, "Scriptable Objects/GeneralData"); }
ObjectPoolerData* DataManager::GetObjectPoolerData() {
  return Cached(objectPoolerData, "Scriptable Objects/ObjectPooler");
}
ParticleManagerData* DataManager::GetParticlesData() {
  return Cached(particlesData, "Scriptable Objects/Particles");
}
Settings* DataManager::GetSettings() {
  // The cache stays empty after a failure, so a new asset root can still bring in the real file.
  // Callers would then get a different object from the defaults they had before.
  if (Settings* s = Cached(settings, "Scriptable Objects/Settings")) return s;
  // The loader has said what is wrong with the file; the game goes on with the switches' defaults.
  // Never freed: at exit it would leave the object table after that table is gone.
  static Settings* const defaults = new Settings();
  return defaults;
}

namespace {
// One list of names serves both assets. A record added to SharedRecords needs a line here too, or
// neither asset describes it.
template <class B>
void DescribeSharedRecords(B& b) {
  b.Field("resources", &SharedRecords::resources)
      .Field("playerMovements", &SharedRecords::playerMovements)
      .Field("construction", &SharedRecords::construction)
      .Field("stacker", &SharedRecords::stacker)
      .Field("pickupable", &SharedRecords::pickupable);
}
}  // namespace

void RegisterDataTypes() {
  engine::RegisterRecord<ResourceManagerStats>("ResourceManager.Stats")
      .Field("money", &ResourceManagerStats::money);
  engine::RegisterRecord<PlayerMovementsStats>("PlayerMovements.Stats")
      .Field("moveSpeed", &PlayerMovementsStats::moveSpeed)
      .Field("rotationSpeed", &PlayerMovementsStats::rotationSpeed)
      .Field("minMoveSpeed", &PlayerMovementsStats::minMoveSpeed);
  using C = ConstructionStats;
  engine::RegisterRecord<C>("Construction.Stats")
      .Field("initialDelay", &C::initialDelay)
      .Field("spawnDelay", &C::spawnDelay)
      .Field("priceBoxScaleValue", &C::priceBoxScaleValue)
      .Field("priceBoxScaleDuration", &C::priceBoxScaleDuration)
      .Field("moneyJumpPower", &C::moneyJumpPower)
      .Field("initialMoneyTransferFrequency", &C::initialMoneyTransferFrequency)
      .Field("increaseFrequencyPerTransfer", &C::increaseFrequencyPerTransfer)
      .Field("maxMoneyTransferFrequency", &C::maxMoneyTransferFrequency)
      .Field("initialMoneyAmountPerTransfer", &C::initialMoneyAmountPerTransfer)
      .Field("increaseMoneyAmountPerTransfer", &C::increaseMoneyAmountPerTransfer)
      .Field("moneyTransferTime", &C::moneyTransferTime)
      .Field("buildingPunchSize", &C::buildingPunchSize)
      .Field("punchDuration", &C::punchDuration);
  // At the upper limits a stack has 100 * 100 * 1000 = 10,000,000 cells, well within int. A
  // maxHeight of 0 is allowed and gives a capacity of 0, a stack that is full while empty.
  engine::RegisterRecord<StackerStats>("Stacker.Stats")
      .Field("maxHeight", &StackerStats::maxHeight)
      .Range(0, StackerStats::kMaxHeightLimit)
      .Field("sizeX", &StackerStats::sizeX)
      .Range(1, StackerStats::kMaxGridSide)
      .Field("sizeZ", &StackerStats::sizeZ)
      .Range(1, StackerStats::kMaxGridSide)
      .Field("itemSpacing", &StackerStats::itemSpacing);
  engine::RegisterRecord<PickupableStats>("Pickupable.Stats")
      .Field("transferDuration", &PickupableStats::transferDuration)
      .Field("jumpPower", &PickupableStats::jumpPower)
      .Field("punchScale", &PickupableStats::punchScale);
  auto general = engine::RegisterAsset<GeneralData>("GeneralData");
  DescribeSharedRecords(general);
  auto staticData = engine::RegisterAsset<StaticData>("StaticData");
  DescribeSharedRecords(staticData);
}

}  // namespace game

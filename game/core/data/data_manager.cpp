#include "game/core/data/data_manager.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/scene/asset_database.hpp"
#include "game/core/data/stats_records.hpp"
#include "game/core/frame/core_registration.hpp"

namespace game {

namespace {
template <class T>
T* Cached(engine::Ref<T>& cache, const char* path) {
  if (T* t = cache.Get()) return t;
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
ParticleManagerData* DataManager::GetParticlesData() {
  return Cached(particlesData, "Scriptable Objects/Particles");
}
Settings* DataManager::GetSettings() { return Cached(settings, "Scriptable Objects/Settings"); }

namespace {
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
  using namespace engine;
  RegisterRecord<ResourceManagerStats>("ResourceManager.Stats").Field("money", &ResourceManagerStats::money);
  RegisterRecord<PlayerMovementsStats>("PlayerMovements.Stats")
      .Field("moveSpeed", &PlayerMovementsStats::moveSpeed)
      .Field("rotationSpeed", &PlayerMovementsStats::rotationSpeed)
      .Field("minMoveSpeed", &PlayerMovementsStats::minMoveSpeed);
  using C = ConstructionStats;
  RegisterRecord<C>("Construction.Stats")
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
  RegisterRecord<StackerStats>("Stacker.Stats")
      .Field("maxHeight", &StackerStats::maxHeight)
      .Field("sizeX", &StackerStats::sizeX)
      .Field("sizeZ", &StackerStats::sizeZ)
      .Field("itemSpacing", &StackerStats::itemSpacing);
  RegisterRecord<PickupableStats>("Pickupable.Stats")
      .Field("transferDuration", &PickupableStats::transferDuration)
      .Field("jumpPower", &PickupableStats::jumpPower)
      .Field("punchScale", &PickupableStats::punchScale);
  auto general = RegisterAsset<GeneralData>("GeneralData");
  DescribeSharedRecords(general);
  auto staticData = RegisterAsset<StaticData>("StaticData");
  DescribeSharedRecords(staticData);
}

}  // namespace game

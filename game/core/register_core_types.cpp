#include "game/core/register_core_types.hpp"

#include "engine/core/field_codec.hpp"
#include "game/core/custom_number.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/loading_screen.hpp"
#include "game/core/manageable_data_attribute.hpp"
#include "engine/ui/image.hpp"
#include "game/core/save_load_handler.hpp"
#include "game/core/splash_screen.hpp"

namespace game {

namespace {
template <class B, class Data>
void DescribeSharedRecords(B& b) {
  b.Field("resources", &Data::resources)
      .Field("playerMovements", &Data::playerMovements)
      .Field("construction", &Data::construction)
      .Field("stacker", &Data::stacker)
      .Field("pickupable", &Data::pickupable);
}
}  // namespace

void RegisterCoreTypes() {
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
  RegisterRecord<ObjectPoolerPool>("ObjectPooler.Pool")
      .Field("tag", &ObjectPoolerPool::tag)
      .Field("template", &ObjectPoolerPool::templatePrefab)
      .Field("size", &ObjectPoolerPool::size);
  using O = ParticleOptions;
  RegisterRecord<O>("ParticlesManager.Particle.Options")
      .Field("template", &O::templatePrefab)
      .Field("poolSize", &O::poolSize)
      .Field("useHaptic", &O::useHaptic)
      .Field("hapticPower", &O::hapticPower)
      .Field("overrideAudio", &O::overrideAudio)
      .Field("audioClip", &O::audioClip)
      .Field("volume", &O::volume)
      .Field("pitch", &O::pitch);
  RegisterRecord<ParticlesManagerParticle>("ParticlesManager.Particle")
      .Field("tag", &ParticlesManagerParticle::tag)
      .Field("options", &ParticlesManagerParticle::options);

  RegisterAsset<Settings>("Settings")
      .Field("enableSaving", &Settings::enableSaving)
      .Field("enableTutorial", &Settings::enableTutorial)
      .Field("timeScale", &Settings::timeScale)
      .Field("targetFrameRate", &Settings::targetFrameRate)
      .Op("ClearData", &Settings::ClearData);
  auto general = RegisterAsset<GeneralData>("GeneralData");
  DescribeSharedRecords<decltype(general), GeneralData>(general);
  auto staticData = RegisterAsset<StaticData>("StaticData");
  DescribeSharedRecords<decltype(staticData), StaticData>(staticData);
  RegisterAsset<ObjectPoolerData>("ObjectPoolerData").Field("objectPools", &ObjectPoolerData::objectPools);
  RegisterAsset<ParticleManagerData>("ParticleManagerData").Field("particles", &ParticleManagerData::particles);
  for (const char* managed : {"GeneralData", "ObjectPoolerData", "ParticleManagerData", "Settings", "StaticData"})
    ManageableDataAttribute::Mark(managed);

  RegisterComponent<GameManager>("GameManager");
  RegisterComponent<SplashScreen>("SplashScreen").Field("sceneIndex", &SplashScreen::sceneIndex);
  RegisterComponent<LoadingScreen>("LoadingScreen")
      .Field("loadingScreenObj", &LoadingScreen::loadingScreenObj)
      .Field("loadingBar", &LoadingScreen::loadingBar)
      .Op("LoadScene", &LoadingScreen::LoadScene);
  RegisterComponent<SaveLoadHandler>("SaveLoadHandler");
  RegisterComponent<CustomNumber>("CustomNumber").Field("bigNum", &CustomNumber::bigNum);
}

}  // namespace game

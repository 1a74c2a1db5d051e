#include "game/core/register_core_types.hpp"

#include "engine/core/field_codec.hpp"
#include "game/core/custom_number.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/debugger.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/loading_screen.hpp"
#include "game/core/manageable_data_attribute.hpp"
#include "engine/ui/image.hpp"
#include "game/core/save_load_handler.hpp"
#include "game/core/splash_screen.hpp"
#include "game/core/camera_looker.hpp"
#include "game/core/max_resource_pop_up.hpp"
#include "game/core/money_pop_up.hpp"
#include "game/core/object_pooler.hpp"
#include "game/core/particles_manager.hpp"
#include "game/core/sfx_manager.hpp"
#include "game/core/ui_manager.hpp"
#include "game/core/vantage_controller.hpp"
#include "game/core/walk_vfx.hpp"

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
      .Field("enableDebugger", &Settings::enableDebugger)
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
  RegisterComponent<Debugger>("Debugger")
      .Field("button", &Debugger::button)
      .Field("window", &Debugger::window)
      .Field("timeScaler", &Debugger::timeScaler)
      .Field("resetTimescaleBtn", &Debugger::resetTimescaleBtn)
      .Field("clearDataBtn", &Debugger::clearDataBtn)
      .Field("clearTutorialBtn", &Debugger::clearTutorialBtn)
      .Field("resetSceneBtn", &Debugger::resetSceneBtn)
      .Field("loadSceneBtn", &Debugger::loadSceneBtn)
      .Field("loadSceneIndex", &Debugger::loadSceneIndex)
      .Field("testActionsParent", &Debugger::testActionsParent)
      .Op("OnButtonClick", &Debugger::OnButtonClick);
  RegisterComponent<CustomNumber>("CustomNumber").Field("bigNum", &CustomNumber::bigNum);

  RegisterComponent<CameraLooker>("CameraLooker");
  RegisterComponent<VantageController>("VantageController").Field("virtualCamera", &VantageController::virtualCamera);
  RegisterComponent<UiManager>("UiManager")
      .Field("joystick", &UiManager::joystick)
      .Field("joystickCanvasGroup", &UiManager::joystickCanvasGroup)
      .Field("moneyText", &UiManager::moneyText)
      .Field("maxResourcePopUp", &UiManager::maxResourcePopUp)
      .Field("objectsParent", &UiManager::objectsParent)
      .Field("moneyPopUp", &UiManager::moneyPopUp)
      .Op("UpdateMoneyUI", &UiManager::UpdateMoneyUI);
  RegisterComponent<MoneyPopUp>("MoneyPopUp")
      .Field("valueTxt", &MoneyPopUp::valueTxt)
      .Op("PopUp", &MoneyPopUp::PopUp)
      .Op("Disable", &MoneyPopUp::Disable);
  RegisterComponent<MaxResourcePopUp>("MaxResourcePopUp")
      .Field("textObj", &MaxResourcePopUp::textObj)
      .Field("popUpDuration", &MaxResourcePopUp::popUpDuration)
      .Field("textDuration", &MaxResourcePopUp::textDuration)
      .Op("PopUp", &MaxResourcePopUp::PopUp);
  RegisterComponent<ObjectPooler>("ObjectPooler")
      .Field("overridePools", &ObjectPooler::overridePools)
      .Field("pools", &ObjectPooler::pools);
  RegisterComponent<ParticlesManager>("ParticlesManager")
      .Field("overrideParticles", &ParticlesManager::overrideParticles)
      .Field("particles", &ParticlesManager::particles)
      .Op("TestSpawn", &ParticlesManager::TestSpawn);
  RegisterComponent<SFXManager>("SFXManager")
      .Field("chayrisXma", &SFXManager::chayrisXma)
      .Field("pickUp_1", &SFXManager::pickUp_1)
      .Field("pickUp_2", &SFXManager::pickUp_2)
      .Field("pickUp_3", &SFXManager::pickUp_3)
      .Op("PlayChayrisXma", &SFXManager::PlayChayrisXma)
      .Op("PlayPickUp_1", &SFXManager::PlayPickUp_1)
      .Op("PlayPickUp_2", &SFXManager::PlayPickUp_2)
      .Op("PlayPickUp_3", &SFXManager::PlayPickUp_3);
  RegisterComponent<WalkVfx>("WalkVfx")
      .Field("leftFoot", &WalkVfx::leftFoot)
      .Field("rightFoot", &WalkVfx::rightFoot)
      .Op("SpawnParticleLeft", &WalkVfx::SpawnParticleLeft)
      .Op("SpawnParticleRight", &WalkVfx::SpawnParticleRight);
}

}  // namespace game

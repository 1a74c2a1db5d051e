#include "game/salon/register_salon_types.hpp"

#include "engine/anim/animator.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/camera/volume.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/render/shape.hpp"
#include "engine/tween/ease_names.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/money/money_stacker.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/ai_animator.hpp"
#include "game/salon/ai_exit.hpp"
#include "game/salon/ai_tile.hpp"
#include "game/salon/ai_tile_target.hpp"
#include "game/salon/anim_event.hpp"
#include "game/salon/cashier.hpp"
#include "game/salon/customer_flow.hpp"
#include "game/salon/customer_skin.hpp"
#include "game/salon/customer_spawner.hpp"
#include "game/salon/exchange_building.hpp"
#include "game/salon/item_supply.hpp"
#include "game/salon/player_ai_tile.hpp"
#include "game/salon/skami.hpp"
#include "game/salon/swing_door.hpp"
#include "game/salon/trash_bin.hpp"
#include "game/salon/trigger.hpp"
#include "game/salon/welcome_back.hpp"

namespace game {

namespace {
template <class T>
engine::TypeBuilder<T> RegisterTile(const char* name) {
  auto b = engine::RegisterComponent<T>(name);
  b.Field("tileTargets", &AiTile::tileTargets)
      .Field("spacing", &AiTile::spacing)
      .Field("punchSize", &AiTile::punchSize)
      .Field("follow", &AiTile::follow)
      .Field("useFixedSpeed", &AiTile::useFixedSpeed)
      .Field("fixedAiSpeed", &AiTile::fixedAiSpeed);
  return b;
}
}  // namespace

void RegisterSalonTypes() {
  using namespace engine;
  if (Registry::Global().Find("Skami")) return;

  RegisterComponent<CustomerSkin>("CustomerSkin")
      .Field("animator", &CustomerSkin::animator)
      .Field("dirtyHair", &CustomerSkin::dirtyHair)
      .Field("washedHair", &CustomerSkin::washedHair)
      .Field("longHair", &CustomerSkin::longHair)
      .Field("shortHair", &CustomerSkin::shortHair)
      .Field("manicuredNailMaterial", &CustomerSkin::manicuredNailMaterial)
      .Field("leftNails", &CustomerSkin::leftNails)
      .Field("rightNails", &CustomerSkin::rightNails)
      .Field("sparkleParticlesOnHands", &CustomerSkin::sparkleParticlesOnHands);

  RegisterComponent<AI>("AI")
      .Field("activeCustomerSkin", &AI::activeCustomerSkin)
      .Field("customerSkins", &AI::customerSkins)
      .Field("hairCutParticle", &AI::hairCutParticle)
      .Field("hairCutImpactParticle", &AI::hairCutImpactParticle)
      .Field("nailMakingParticle", &AI::nailMakingParticle)
      .Field("popUpTrans", &AI::popUpTrans)
      .Field("wantedService", &AI::wantedService)
      .Field("servicePaid", &AI::servicePaid)
      .Field("wantBadge", &AI::wantBadge);

  RegisterComponent<AiAnimator>("AiAnimator")
      .Field("anim", &AiAnimator::anim)
      .Field("maxAnimSpeed", &AiAnimator::maxAnimSpeed)
      .Field("agent", &AiAnimator::agent);

  RegisterComponent<AiTileTarget>("AiTileTarget")
      .Field("agent", &AiTileTarget::agent)
      .Field("speedModifier", &AiTileTarget::speedModifier)
      .Field("initialSpeed", &AiTileTarget::initialSpeed)
      .Op("ResetSpeed", &AiTileTarget::ResetSpeed);

  RegisterTile<AiTile>("AiTile");
  RegisterTile<PlayerAiTile>("PlayerAiTile");
  RegisterComponent<AiExit>("AiExit").Field("customersGone", &AiExit::customersGone);

  using FS = CustomerFlow::Step;
  RegisterRecord<FS>("CustomerFlow.Step")
      .Field("stations", &FS::stations)
      .Field("arrivalInterval", &FS::arrivalInterval)
      .Field("lineLength", &FS::lineLength);
  RegisterAsset<CustomerFlow>("CustomerFlow")
      .Field("prefab", &CustomerFlow::prefab)
      .Field("poolSize", &CustomerFlow::poolSize)
      .Field("firstArrivalDelay", &CustomerFlow::firstArrivalDelay)
      .Field("steps", &CustomerFlow::steps)
      .Field("hairColors", &CustomerFlow::hairColors)
      .Field("serviceColors", &CustomerFlow::serviceColors);
  RegisterComponent<CustomerSpawner>("CustomerSpawner")
      .Field("flow", &CustomerSpawner::flow)
      .Field("street", &CustomerSpawner::street)
      .Field("line", &CustomerSpawner::line)
      .Field("seed", &CustomerSpawner::seed);
  RegisterComponent<ItemSupply>("ItemSupply")
      .Field("items", &ItemSupply::items)
      .Field("prefab", &ItemSupply::prefab)
      .Field("restockInterval", &ItemSupply::restockInterval)
      .Field("restocked", &ItemSupply::restocked);

  RegisterComponent<SwingDoor>("SwingDoor")
      .Field("leafA", &SwingDoor::leafA)
      .Field("leafB", &SwingDoor::leafB)
      .Field("openAngle", &SwingDoor::openAngle)
      .Field("openTime", &SwingDoor::openTime)
      .Min(0.0)
      .Field("closeTime", &SwingDoor::closeTime)
      .Min(0.0)
      .Field("closeDelay", &SwingDoor::closeDelay)
      .Min(0.0);

  RegisterComponent<Skami>("Skami")
      .Field("hasCustomer", &Skami::hasCustomer)
      .Field("haircutSkam", &Skami::haircutSkam)
      .Field("washerSkam", &Skami::washerSkam)
      .Field("manikurshka", &Skami::manikurshka)
      .Field("workerAnimator", &Skami::workerAnimator)
      .Field("customerPickupable", &Skami::customerPickupable)
      .Field("customerr", &Skami::customerr)
      .Field("dropPoint", &Skami::dropPoint)
      .Field("ease", &Skami::ease)
      .Field("jumpPower", &Skami::jumpPower)
      .Field("jumpTime", &Skami::jumpTime)
      .Field("mesh", &Skami::mesh)
      .Field("meshEase", &Skami::meshEase)
      .Field("meshDefScale", &Skami::meshDefScale)
      .Field("meshScale", &Skami::meshScale)
      .Field("meshScaleTime", &Skami::meshScaleTime)
      .Field("chairSpinParticle", &Skami::chairSpinParticle)
      .Field("washingParticle", &Skami::washingParticle)
      .Field("rotateTime", &Skami::rotateTime)
      .Field("rotateEaseStart", &Skami::rotateEaseStart)
      .Field("rotateEaseFinish", &Skami::rotateEaseFinish)
      .Field("needsItemToStart", &Skami::needsItemToStart)
      .Field("changeStackerHere", &Skami::changeStackerHere)
      .Field("itemReceived", &Skami::itemReceived)
      .Field("itemPickupable", &Skami::itemPickupable)
      .Field("itemDropPoint", &Skami::itemDropPoint)
      .Field("item_ease", &Skami::item_ease)
      .Field("item_jumpPower", &Skami::item_jumpPower)
      .Field("item_jumpTime", &Skami::item_jumpTime)
      .Field("itemPuffParticle", &Skami::itemPuffParticle)
      .Field("haveCameraTransition", &Skami::haveCameraTransition)
      .Field("virtualCM", &Skami::virtualCM)
      .Field("globalVolume", &Skami::globalVolume)
      .Field("displayPopUp", &Skami::displayPopUp)
      .Field("delayOnCustomerGo", &Skami::delayOnCustomerGo)
      .Field("customersSeated", &Skami::customersSeated)
      .Op("GetCustomer", &Skami::GetCustomer)
      .Op("UnJumpCustomer", &Skami::UnJumpCustomer);

  using CS = Cashier::Stats;
  RegisterRecord<CS>("Cashier.Stats")
      .Field("meshPerPay", &CS::meshPerPay)
      .Range(0, CS::kMaxBillsPerPay)
      .Field("moneyPerPay", &CS::moneyPerPay)
      .Min(0);

  RegisterComponent<AnimEvent>("AnimEvent")
      .Field("particleObj", &AnimEvent::particleObj)
      .Field("particleSpawnPoint", &AnimEvent::particleSpawnPoint)
      .Field("ownerSkami", &AnimEvent::ownerSkami)
      .Field("moneyStacker", &AnimEvent::moneyStacker)
      .Field("source", &AnimEvent::source)
      .Field("stats", &AnimEvent::stats)
      .Op("SpawnParticle", &AnimEvent::SpawnParticle)
      .Op("AddMoneyPerPay", &AnimEvent::AddMoneyPerPay)
      .Op("OnDabanvaStart", &AnimEvent::OnDabanvaStart)
      .Op("OnDabanvaEnd", &AnimEvent::OnDabanvaEnd)
      .Op("OnTmisChringStart", &AnimEvent::OnTmisChringStart)
      .Op("OnTmisChringEnd", &AnimEvent::OnTmisChringEnd)
      .Op("OnManikurStart", &AnimEvent::OnManikurStart)
      .Op("OnManikurEnd", &AnimEvent::OnManikurEnd);

  // The routine handle is run-time state, never scene data.
  RegisterComponent<Cashier>("Cashier")
      .Field("stats", &Cashier::stats)
      .Field("automateCashing", &Cashier::automateCashing)
      .Field("exitPoint", &Cashier::exitPoint)
      .Field("tile", &Cashier::tile)
      .Field("moneyStacker", &Cashier::moneyStacker)
      .Field("testTargets", &Cashier::testTargets)
      .Field("triggerObj", &Cashier::triggerObj)
      .Field("customersServed", &Cashier::customersServed)
      .Min(0)
      .Op("StartCashing", &Cashier::StartCashing)
      .Op("StopCashing", &Cashier::StopCashing)
      .Op("TestTile", &Cashier::TestTile);

  using TS = TrashBin::Stats;
  RegisterRecord<TS>("TrashBin.Stats")
      .Field("transferInterval", &TS::transferInterval)
      .Field("transferDuration", &TS::transferDuration)
      .Field("jumpPower", &TS::jumpPower);
  RegisterComponent<TrashBin>("TrashBin")
      .Field("stats", &TrashBin::stats)
      .Field("receivePoint", &TrashBin::receivePoint)
      .Field("buildingObj", &TrashBin::buildingObj)
      .Op("StopInteracting", &TrashBin::StopInteracting);

  using ES = ExchangeBuilding::Stats;
  RegisterRecord<ES>("ExchangeBuilding.Stats")
      .Field("exchangeInterval", &ES::exchangeInterval)
      .Field("transferDuration", &ES::transferDuration)
      .Field("moneyPerTransfer", &ES::moneyPerTransfer)
      .Min(0)
      .Field("itemJumpPower", &ES::itemJumpPower);
  RegisterComponent<ExchangeBuilding>("ExchangeBuilding")
      .Field("stats", &ExchangeBuilding::stats)
      .Field("receivePoint", &ExchangeBuilding::receivePoint)
      .Field("buildingObj", &ExchangeBuilding::buildingObj)
      .Op("StopInteracting", &ExchangeBuilding::StopInteracting)
      .Op("Save", &ExchangeBuilding::Save)
      .Op("Load", &ExchangeBuilding::Load);

  RegisterComponent<Trigger>("Trigger")
      .Field("startInteracting", &Trigger::startInteracting)
      .Field("stopInteracting", &Trigger::stopInteracting)
      .Op("StopInteracting", &Trigger::StopInteracting);

  RegisterComponent<WelcomeBack>("WelcomeBack")
      .Field("capSeconds", &WelcomeBack::capSeconds)
      .Field("minimumSeconds", &WelcomeBack::minimumSeconds)
      .Field("secondsPerCustomer", &WelcomeBack::secondsPerCustomer)
      .Field("panel", &WelcomeBack::panel)
      .Field("amountTxt", &WelcomeBack::amountTxt)
      .Field("collectBtn", &WelcomeBack::collectBtn)
      .Op("Collect", &WelcomeBack::Collect);
}

}  // namespace game

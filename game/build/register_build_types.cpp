#include "game/build/register_build_types.hpp"

#include "engine/anim/animator.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/build/construction.hpp"
#include "game/build/constructor.hpp"
#include "game/build/house_part.hpp"
#include "game/build/upgrade.hpp"
#include "game/build/upgrade_building.hpp"
#include "game/build/upgrade_button.hpp"
#include "game/build/upgrade_indicator_manager.hpp"
#include "game/build/upgrade_level_indicator.hpp"
#include "game/build/upgrade_panel.hpp"

namespace engine {
template <>
struct EnumNames<game::UpgradeBuilding::PanelType> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"Vertical", "Horizontal"};
    return &names;
  }
};
}  // namespace engine

namespace game {

namespace {

using engine::Json;
using engine::LoadContext;

// A field whose value the game cannot work with is refused when the data loads, with the
// field's path in the message, rather than dividing by it or waiting on it at play time.
template <class T, class M, class Check>
void CheckedField(engine::TypeInfo& info, const char* name, M T::*member, Check check) {
  engine::FieldInfo f;
  f.name = name;
  f.read = [member, check](void* o, const Json& j, LoadContext& ctx) {
    M& v = static_cast<T*>(o)->*member;
    engine::FieldCodec<M>::Read(j, v, ctx);
    if (std::string problem = check(v, j); !problem.empty()) ctx.Fail(problem);
  };
  f.write = [member](const void* o) {
    return engine::FieldCodec<M>::Write(static_cast<const T*>(o)->*member);
  };
  f.copy = [member](void* d, const void* s, engine::CloneContext& ctx) {
    engine::FieldCodec<M>::Copy(static_cast<T*>(d)->*member, static_cast<const T*>(s)->*member, ctx);
  };
  info.fields.push_back(std::move(f));
}

engine::TypeInfo& TypeOf(const char* name) {
  return const_cast<engine::TypeInfo&>(*engine::Registry::Global().Find(name));
}

std::string AtLeast(const char* field, int value, int minimum) {
  if (value >= minimum) return {};
  return std::string(field) + " must be at least " + std::to_string(minimum) + ", got " +
         std::to_string(value);
}

}  // namespace

void RegisterBuildTypes() {
  using namespace engine;

  RegisterComponent<Construction>("Construction");
  {
    TypeInfo& info = TypeOf("Construction");
    CheckedField(info, "moneyCost", &Construction::moneyCost,
                 [](int v, const Json&) { return AtLeast("moneyCost", v, Construction::kMinMoneyCost); });
    CheckedField(info, "currentMoney", &Construction::currentMoney,
                 [](int v, const Json&) { return AtLeast("currentMoney", v, 0); });
  }
  TypeBuilder<Construction>(TypeOf("Construction")).Field("overrideStats", &Construction::overrideStats);
  // Only values the scene gives are checked here (shared stats are checked when a site starts):
  // a partial record keeps the defaults it does not name.
  CheckedField(TypeOf("Construction"), "stats", &Construction::stats,
               [](const Construction::Stats& s, const Json& j) {
                 Construction::Stats named;
                 named.initialMoneyTransferFrequency = 1.0f;
                 if (j.contains("initialMoneyTransferFrequency"))
                   named.initialMoneyTransferFrequency = s.initialMoneyTransferFrequency;
                 if (j.contains("initialMoneyAmountPerTransfer"))
                   named.initialMoneyAmountPerTransfer = s.initialMoneyAmountPerTransfer;
                 if (j.contains("increaseMoneyAmountPerTransfer"))
                   named.increaseMoneyAmountPerTransfer = s.increaseMoneyAmountPerTransfer;
                 return Construction::CheckStats(named);
               });
  TypeBuilder<Construction>(TypeOf("Construction"))
      .Field("buildingObj", &Construction::buildingObj)
      .Field("constructionObj", &Construction::constructionObj)
      .Field("moneyReceivePoint", &Construction::moneyReceivePoint)
      .Field("fillImage", &Construction::fillImage)
      .Field("moneyValueTxt", &Construction::moneyValueTxt)
      .Field("scaler", &Construction::scaler)
      .Field("isBuilding", &Construction::isBuilding)
      .Field("standTime", &Construction::standTime)
      .Field("growDuration", &Construction::growDuration)
      .Min(0.0)
      .Field("growDepth", &Construction::growDepth)
      .Op("Save", &Construction::Save)
      .Op("Load", &Construction::Load)
      .Op("SetMoneyValueText", &Construction::SetMoneyValueText);

  using CS = Constructor::Stats;
  RegisterRecord<CS>("Constructor.Stats")
      .Field("tweenDuration", &CS::tweenDuration)
      .Field("buildInterval", &CS::buildInterval)
      .Field("maxHeight", &CS::maxHeight);
  RegisterComponent<Constructor>("Constructor")
      .Field("stats", &Constructor::stats)
      .Field("showCamera", &Constructor::showCamera)
      .Field("showTime", &Constructor::showTime)
      .Op("Build", &Constructor::Build)
      .Op("Show", &Constructor::Show)
      .Op("UnBuild", &Constructor::UnBuild);
  RegisterComponent<HousePart>("HousePart")
      .Field("mesh", &HousePart::mesh)
      .Op("Save", &HousePart::Save)
      .Op("Load", &HousePart::Load);
  RegisterComponent<HouseBuilder>("HouseBuilder");
  RegisterComponent<HouseSection>("HouseSection");

  using PV = Upgrade::PriceValue;
  RegisterRecord<PV>("Upgrade.PriceValue");
  CheckedField(TypeOf("Upgrade.PriceValue"), "price", &PV::price,
               [](int v, const Json&) { return AtLeast("price", v, 0); });
  TypeBuilder<PV>(TypeOf("Upgrade.PriceValue")).Field("value", &PV::value);
  RegisterRecord<Upgrade>("Upgrade")
      .Field("upgradeAction", &Upgrade::upgradeAction)
      .Field("restoreAction", &Upgrade::restoreAction)
      .Field("icon", &Upgrade::icon)
      .Field("upgradeName", &Upgrade::upgradeName)
      .Field("description", &Upgrade::description)
      .Field("isMaxed", &Upgrade::isMaxed);
  CheckedField(TypeOf("Upgrade"), "levelIndex", &Upgrade::levelIndex,
               [](int v, const Json&) { return AtLeast("levelIndex", v, 0); });
  TypeBuilder<Upgrade>(TypeOf("Upgrade")).Field("priceValues", &Upgrade::priceValues);
  using PC = Upgrade::PriceCurve;
  RegisterRecord<PC>("Upgrade.PriceCurve")
      .Field("basePrice", &PC::basePrice)
      .Field("priceRatio", &PC::priceRatio)
      .Field("levels", &PC::levels)
      .Field("value", &PC::value);
  CheckedField(TypeOf("Upgrade"), "priceCurve", &Upgrade::priceCurve, [](const PC& c, const Json&) {
    return c.levels == 0 ? std::string() : Upgrade::CheckCurve(c);
  });
  RegisterComponent<UpgradeBuilding>("UpgradeBuilding")
      .Field("panelType", &UpgradeBuilding::panelType)
      .Field("upgrades", &UpgradeBuilding::upgrades)
      .Field("virtualCamera", &UpgradeBuilding::virtualCamera)
      .Field("upgradePanelVertical", &UpgradeBuilding::upgradePanelVertical)
      .Field("upgradePanelHorizontal", &UpgradeBuilding::upgradePanelHorizontal)
      .Field("canvas", &UpgradeBuilding::canvas)
      .Field("playerStand", &UpgradeBuilding::playerStand)
      .Field("movementDisabled", &UpgradeBuilding::movementDisabled)
      .Op("Open", &UpgradeBuilding::Open)
      .Op("Close", &UpgradeBuilding::Close)
      .Op("Save", &UpgradeBuilding::Save)
      .Op("Load", &UpgradeBuilding::Load);

  RegisterComponent<UpgradePanel>("UpgradePanel")
      .Field("buttonsListParent", &UpgradePanel::buttonsListParent)
      .Field("buttonPF", &UpgradePanel::buttonPF)
      .Field("anim", &UpgradePanel::anim)
      .Field("panelCanvas", &UpgradePanel::panelCanvas)
      .Field("closing", &UpgradePanel::closing)
      .Op("Open", &UpgradePanel::Open)
      .Op("Close", &UpgradePanel::Close);
  RegisterComponent<UpgradeButton>("UpgradeButton")
      .Field("button", &UpgradeButton::button)
      .Field("iconImg", &UpgradeButton::iconImg)
      .Field("upgradeName", &UpgradeButton::upgradeName)
      .Field("descriptionTxt", &UpgradeButton::descriptionTxt)
      .Field("levelTxt", &UpgradeButton::levelTxt)
      .Field("priceText", &UpgradeButton::priceText)
      .Field("moneyIcon", &UpgradeButton::moneyIcon)
      .Field("indicatorManager", &UpgradeButton::indicatorManager)
      .Field("initialScale", &UpgradeButton::initialScale)
      .Op("OnButtonCliecked", &UpgradeButton::OnButtonCliecked)
      .Op("UpdateUI", &UpgradeButton::UpdateUI);
  RegisterComponent<UpgradeIndicatorManager>("UpgradeIndicatorManager")
      .Field("indicatorPF", &UpgradeIndicatorManager::indicatorPF);
  RegisterComponent<UpgradeLevelIndicator>("UpgradeLevelIndicator")
      .Field("filledImage", &UpgradeLevelIndicator::filledImage)
      .Op("Fill", &UpgradeLevelIndicator::Fill);
}

}  // namespace game

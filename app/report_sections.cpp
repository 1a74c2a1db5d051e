#include "app/report_sections.hpp"

#include <algorithm>

#include "engine/analytics/analytics_service.hpp"
#include "engine/core/field_codec.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/money/money_stacker.hpp"
#include "game/salon/exchange_building.hpp"

namespace app {

namespace {

using Json = nlohmann::json;

// A registered field, or `fallback` when the type has no such field (a game part that registers
// its fields differently must not cost the whole report).
Json FieldOr(engine::Component& c, const std::string& field, Json fallback) {
  // A null value and a failed read both end in the fallback, so callers get the default in either
  // case. Errors other than LoadError still pass through.
  try {
    Json v = engine::ReadField(c, field);
    return v.is_null() ? fallback : v;
  } catch (const engine::LoadError&) {
    return fallback;
  }
}

// With several components of the type the first in hierarchy order wins; null when there is none.
engine::Component* FirstOfType(const engine::World& world, std::string_view type) {
  auto all = ComponentsOfTypes(world, {type});
  return all.empty() ? nullptr : all.front();
}

}  // namespace

std::vector<engine::Component*> ComponentsOfTypes(const engine::World& world,
                                                  std::initializer_list<std::string_view> types) {
  std::vector<engine::Component*> all;
  world.FindAll(all, /*includeInactive=*/true);
  std::vector<engine::Component*> out;
  for (engine::Component* c : all) {
    // An object queued for destruction can still be found until it is removed, and counting it
    // would report something the game has already dropped.
    if (c->gameObject().isDestroyQueued()) continue;
    const engine::TypeInfo* info = engine::Registry::TypeOf(*c);
    // A component whose type is not registered has no info and is skipped.
    if (info && std::find(types.begin(), types.end(), info->name) != types.end()) out.push_back(c);
  }
  return out;
}

Json ReadBalance(const engine::World& world) {
  engine::Component* c = FirstOfType(world, "ResourceManager");
  return c ? FieldOr(*c, "stats.money", 0) : Json(0);
}

// What each stack holds with the payments still flying in and the collections not yet credited,
// as the save counts it: without them a report taken mid-payment loses that money from its sums.
Json ReadMoneyStackers(const engine::World& world) {
  Json out = Json::object();
  for (engine::Component* c : ComponentsOfTypes(world, {"MoneyStackerBasic", "MoneyPile"})) {
    if (const auto* stack = dynamic_cast<const game::MoneyStacker*>(c))
      out[c->gameObject().name] = stack->SavedMoney();
    else
      out[c->gameObject().name] = FieldOr(*c, "money", 0);
  }
  return out;
}

// Money that left one saved place and has not reached the next (a counter's bills on their way
// to the balance): with the balance, the stacks and the unfinished sites it is all the money.
Json ReadMoneyInFlight(const engine::World& world) {
  Json out = Json::object();
  for (engine::Component* c : ComponentsOfTypes(world, {"ExchangeBuilding"}))
    if (const auto* counter = dynamic_cast<const game::ExchangeBuilding*>(c))
      out[c->gameObject().name] = counter->moneyInFlight();
  return out;
}

Json ReadSites(const engine::World& world) {
  Json out = Json::object();
  for (engine::Component* c : ComponentsOfTypes(world, {"Construction"})) {
    const Json paid = FieldOr(*c, "currentMoney", 0);
    const Json cost = FieldOr(*c, "moneyCost", 0);
    const Json building = FieldOr(*c, "buildingObj", "");
    // Payment gives the first answer: 300 of 500 is not built, 500 of 500 is, and so is a site
    // that costs 0. If a building object is named and found, its visibility replaces this answer;
    // if the name finds nothing, the payment answer stays.
    bool built = paid.is_number() && cost.is_number() && paid.get<double>() >= cost.get<double>();
    if (building.is_string() && !building.get<std::string>().empty())
      if (const engine::GameObject* go = world.Find(building.get<std::string>()))
        built = go->activeInHierarchy();
    out[c->gameObject().name] = {{"built", built}, {"paid", paid}, {"cost", cost}};
  }
  return out;
}

Json ReadUpgrades(const engine::World& world) {
  Json out = Json::object();
  for (engine::Component* c : ComponentsOfTypes(world, {"UpgradeBuilding"})) {
    const Json upgrades = FieldOr(*c, "upgrades", Json::array());
    // Anything but an array is passed over, so one office with an unexpected field does not stop
    // the others from being read.
    if (!upgrades.is_array()) continue;
    for (const Json& u : upgrades) {
      if (!u.is_object()) continue;
      // The upgrade name is the key across all offices, so a repeated name overwrites the earlier
      // entry. Missing keys read as level 0 and not maxed.
      out[u.value("upgradeName", std::string())] = {{"level", u.value("levelIndex", 0)},
                                                    {"maxed", u.value("isMaxed", false)}};
    }
  }
  return out;
}

Json ReadCeoTaskIndex(const engine::World& world) {
  engine::Component* c = FirstOfType(world, "CEO");
  return c ? FieldOr(*c, "currentTasksIndex", 0) : Json(0);
}

Json ReadTutorialStage(const engine::World& world) {
  if (engine::Component* c = FirstOfType(world, "TutorialController"))
    return FieldOr(*c, "currentStageIndex", 0);
  // The controller removes itself once every stage is done, after saving -1 under "tutorial".
  if (game::SaveSystemManager::LoadField<int>("tutorial", 0) == -1) return -1;
  return nullptr;
}

Json ReadCustomers(const engine::World& world) {
  int gone = 0;
  // Counted where customers leave (the exits, the cars): switched-off customers include the idle
  // ones of the arrivals' pool.
  for (engine::Component* c : ComponentsOfTypes(world, {"AiExit"})) {
    const Json n = FieldOr(*c, "customersGone", 0);
    if (n.is_number_integer()) gone += n.get<int>();
  }
  for (engine::Component* c : ComponentsOfTypes(world, {"AiCar"})) {
    const Json n = FieldOr(*c, "customersBoarded", 0);
    if (n.is_number_integer()) gone += n.get<int>();
  }
  // A customer is served when a cash desk takes its pay; each desk counts its own.
  int served = 0;
  for (engine::Component* c : ComponentsOfTypes(world, {"Cashier"})) {
    const Json n = FieldOr(*c, "customersServed", 0);
    if (n.is_number_integer()) served += n.get<int>();
  }
  // Seated at a chair: a service started (whether its worker has been paid yet or not).
  int seated = 0;
  for (engine::Component* c : ComponentsOfTypes(world, {"Skami"})) {
    const Json n = FieldOr(*c, "customersSeated", 0);
    if (n.is_number_integer()) seated += n.get<int>();
  }
  return {{"served", served}, {"gone", gone}, {"seated", seated}};
}

Json ReadAnalytics(const engine::World& world) {
  Json out = Json::object();
  if (const auto* service = world.FindService<engine::AnalyticsService>())
    for (const auto& [name, count] : service->counts()) out[name] = count;
  return out;
}

void AddGameSections(engine::RunReport& report, const engine::World& world) {
  const engine::World* w = &world;
  report.SetSection("balance", [w] { return ReadBalance(*w); });
  report.SetSection("moneyStackers", [w] { return ReadMoneyStackers(*w); });
  report.SetSection("moneyInFlight", [w] { return ReadMoneyInFlight(*w); });
  report.SetSection("sites", [w] { return ReadSites(*w); });
  report.SetSection("upgrades", [w] { return ReadUpgrades(*w); });
  report.SetSection("ceoTaskIndex", [w] { return ReadCeoTaskIndex(*w); });
  report.SetSection("tutorialStage", [w] { return ReadTutorialStage(*w); });
  report.SetSection("customers", [w] { return ReadCustomers(*w); });
  report.SetSection("analytics", [w] { return ReadAnalytics(*w); });
}

}  // namespace app

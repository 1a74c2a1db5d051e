#pragma once
// The game's entries of the run report (engine/script/run_report.hpp). Each reads the scene
// through the registry, by the game's registered type and field names, so the report needs no
// game header and an entry fills itself as soon as its game part registers its types. Until then
// (or in a scene without that part) an entry reads as the report's default.
#include <initializer_list>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"
#include "engine/script/run_report.hpp"

namespace app {

// Every component whose registered type is one of `types`, on active and inactive objects, in
// hierarchy order. (The registry knows no base types, so an abstract kind is asked for by the
// names of its concrete kinds.)
std::vector<engine::Component*> ComponentsOfTypes(const engine::World& world,
                                                  std::initializer_list<std::string_view> types);

// ResourceManager's stats.money; 0 without one.
nlohmann::json ReadBalance(const engine::World& world);
// Object name -> money, for MoneyStackerBasic and MoneyPile, with payments still flying in.
nlohmann::json ReadMoneyStackers(const engine::World& world);
// Object name -> {built, paid, cost} for every Construction. Built: its building object is shown
// (with no building object: everything is paid).
// Counter name -> money on its way to the balance.
nlohmann::json ReadMoneyInFlight(const engine::World& world);
nlohmann::json ReadSites(const engine::World& world);
// upgradeName -> {level, maxed} for the upgrades of every UpgradeBuilding.
nlohmann::json ReadUpgrades(const engine::World& world);
// The CEO's currentTasksIndex; 0 without a CEO.
nlohmann::json ReadCeoTaskIndex(const engine::World& world);
// The TutorialController's currentStageIndex while it exists. Once it is gone: -1 when the saved
// stage says complete, null otherwise (removed without completing, or never in the scene).
nlohmann::json ReadTutorialStage(const engine::World& world);
// {served, gone}: gone counts customers (AI) taken out of play (their objects deactivated).
nlohmann::json ReadCustomers(const engine::World& world);
// Analytics call name -> count (design events by their event name, publisher calls as
// "publisher.<call>"), as the world's analytics service counted them.
nlohmann::json ReadAnalytics(const engine::World& world);

// Registers every entry above as the report's section of the same meaning.
void AddGameSections(engine::RunReport& report, const engine::World& world);

}  // namespace app

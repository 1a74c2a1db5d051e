/*
 * Builds the JSON report of a run from named callbacks and writes it to a file. The constructor
 * fills sections_ with constant defaults, SetSection swaps in real sources, and Build calls each
 * of them and adds the run's own entries.
 */
#include "engine/script/run_report.hpp"

#include <fstream>

namespace engine {

namespace {

using Json = nlohmann::json;

bool IsRunEntry(const std::string& name) { return name == "frames" || name == "seconds" || name == "reads"; }

}  // namespace

RunReport::RunReport() {
  // Wraps a constant in a callback, so defaults and app sections are called the same way.
  auto value = [](Json v) { return [v] { return v; }; };
  sections_ = {
      {"balance", value(0)},
      {"moneyStackers", value(Json::object())},
      {"sites", value(Json::object())},
      {"upgrades", value(Json::object())},
      {"ceoTaskIndex", value(0)},
      {"tutorialStage", value(nullptr)},
      {"customers", value({{"served", 0}, {"gone", 0}})},
      {"analytics", value(Json::object())},
  };
}

// A reserved name is ignored without a message, since Build writes those entries itself. A known
// name is replaced in place, so each key occurs once.
void RunReport::SetSection(const std::string& name, Section fill) {
  if (IsRunEntry(name)) return;
  for (auto& [key, section] : sections_)
    if (key == name) {
      section = std::move(fill);
      return;
    }
  sections_.emplace_back(name, std::move(fill));
}

Json RunReport::Build(const World& world, const std::vector<ScriptRead>& reads) const {
  Json report = Json::object();
  report["frames"] = world.time.frameCount;
  report["seconds"] = world.time.unscaledTime;
  // An empty callback gives null, as calling an empty std::function would throw.
  for (const auto& [key, section] : sections_) report[key] = section ? section() : Json(nullptr);
  Json list = Json::array();
  for (const ScriptRead& r : reads) list.push_back({{"at", r.at}, {"path", r.path}, {"value", r.value}});
  report["reads"] = std::move(list);
  return report;
}

bool RunReport::Write(const std::string& path, const Json& report, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out)
    out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
        << '\n';  // a cut character in a read must not cost the report
  if (!out) {
    if (error) *error = path + ": cannot write the report";
    return false;
  }
  return true;
}

}  // namespace engine

#pragma once
// The report of a run (`--report FILE`): one JSON object written at exit.
//
//   frames, seconds      frames run and unscaled seconds since the start of the run
//   balance              the money balance
//   moneyStackers        object name -> money held
//   sites                object name -> {built, paid, cost}
//   upgrades             upgradeName -> {level, maxed}
//   ceoTaskIndex         index of the guide's next task sequence
//   tutorialStage        current stage; -1 when complete, null when the tutorial is gone unfinished
//   customers            {served, gone}
//   analytics            event name -> count
//   reads                the script's reads, in order: {at, path, value}
//
// The engine knows none of the game parts behind most entries, so each entry is a section the app
// fills with a callback. An entry nobody fills keeps its default (balance 0, empty objects,
// ceoTaskIndex 0, tutorialStage null, customers {served 0, gone 0}), so a report always has every
// key and readers never test for missing ones. Sections run when the report is built: at exit,
// while the world still holds the scene.
//
//   engine::RunReport report;
//   report.SetSection("balance", [&] { return nlohmann::json(ReadBalance(world)); });
//   std::string error;
//   if (!engine::RunReport::Write("r.json", report.Build(world, runner.reads()), &error)) Fail(error);
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"
#include "engine/script/script_runner.hpp"

namespace engine {

class RunReport {
 public:
  using Section = std::function<nlohmann::json()>;

  RunReport();
  // Replaces an entry's default (or adds an entry). "frames", "seconds" and "reads" are the
  // run's own and cannot be replaced.
  void SetSection(const std::string& name, Section fill);

  nlohmann::json Build(const World& world, const std::vector<ScriptRead>& reads) const;
  // False with a message naming the file when it cannot be written.
  static bool Write(const std::string& path, const nlohmann::json& report, std::string* error);

 private:
  std::vector<std::pair<std::string, Section>> sections_;
};

}  // namespace engine

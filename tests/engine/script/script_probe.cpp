/*
 * Logs the application events a test component receives, each stamped with the frame it arrived
 * in, and registers that component with its record and asset types. Once registered, scripts can
 * reach its fields and operations by name. The stamp comes from the component's own world, so
 * tests can compare the log with frame numbers.
 */
#include "tests/engine/script/script_probe.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"

namespace script_test {

namespace {
std::string AtFrame(const engine::Component& c) { return "@" + std::to_string(c.world().time.frameCount); }
}  // namespace

void ScriptProbe::OnFocusChanged(bool hasFocus) {
  events.push_back(std::string(hasFocus ? "focus:true" : "focus:false") + AtFrame(*this));
}

void ScriptProbe::OnQuit() { events.push_back("quit" + AtFrame(*this)); }

void RegisterProbe() {
  engine::RegisterAsset<ProbeLook>("ScriptProbeLook").Field("shade", &ProbeLook::shade);
  engine::RegisterRecord<ProbeStats>("ScriptProbe.Stats")
      .Field("level", &ProbeStats::level)
      .Field("scale", &ProbeStats::scale)
      .Field("look", &ProbeStats::look);
  engine::RegisterComponent<ScriptProbe>("ScriptProbe")
      .Field("count", &ScriptProbe::count)
      .Field("label", &ScriptProbe::label)
      .Field("stats", &ScriptProbe::stats)
      .Field("buddy", &ScriptProbe::buddy)
      .Field("look", &ScriptProbe::look)
      .Op("Bump", &ScriptProbe::Bump)
      .Op("Add", &ScriptProbe::Add);
}

}  // namespace script_test

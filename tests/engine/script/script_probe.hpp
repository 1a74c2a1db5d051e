#pragma once
// A tiny registered component for script tests: fields of the usual kinds, operations with and
// without an argument, and a log of the application events it receives (with their frame).
#include <string>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace script_test {

// A data asset a probe can point at ("ScriptProbeLook").
class ProbeLook : public engine::Asset {
 public:
  int shade = 0;
};

struct ProbeStats {
  int level = 1;
  float scale = 1.0f;
  engine::Ref<ProbeLook> look;
};

class ScriptProbe : public engine::Component {
 public:
  int count = 0;
  std::string label = "start";
  ProbeStats stats;
  engine::Ref<engine::GameObject> buddy;
  engine::Ref<ProbeLook> look;

  void Bump() { ++count; }
  void Add(int amount) { count += amount; }
  void OnFocusChanged(bool hasFocus) override;
  void OnQuit() override;

  std::vector<std::string> events;  // "focus:false@9", "quit@9"
};

// Registers "ScriptProbe", "ScriptProbe.Stats" and "ScriptProbeLook" (idempotent).
void RegisterProbe();

}  // namespace script_test

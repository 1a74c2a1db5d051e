#pragma once
// A tiny registered component for script tests: fields of the usual kinds, operations with and
// without an argument, and a log of the application events it receives (with their frame).
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace script_test {

struct ProbeStats {
  int level = 1;
  float scale = 1.0f;
};

class ScriptProbe : public engine::Component {
 public:
  int count = 0;
  std::string label = "start";
  ProbeStats stats;
  engine::Ref<engine::GameObject> buddy;

  void Bump() { ++count; }
  void Add(int amount) { count += amount; }
  void OnFocusChanged(bool hasFocus) override;
  void OnQuit() override;

  std::vector<std::string> events;  // "focus:false@9", "quit@9"
};

// Registers "ScriptProbe" and "ScriptProbe.Stats" (idempotent).
void RegisterProbe();

}  // namespace script_test

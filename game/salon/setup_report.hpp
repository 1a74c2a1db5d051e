#pragma once
// Stations whose designer left a required reference empty say so once, by object path and field,
// and stand idle instead of crashing; the rest of the salon plays on.
//
// Every message is kept as well as logged, so a test (or the debug panel) can see what went
// wrong without reading the log.
#include <string>
#include <vector>

namespace engine {
class Component;
}

namespace game {

class SetupReport {
 public:
  // True when `present`; otherwise reports "<Type> on '<path>': '<field>' is empty; <effect>"
  // the first time this component misses this field, and returns false.
  static bool Require(const engine::Component& who, const char* type, const char* field, bool present,
                      const char* effect);
  static const std::vector<std::string>& Messages();
  static void Clear();
};

}  // namespace game

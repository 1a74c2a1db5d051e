#pragma once
// The one way a game component says that what the designer gave it cannot work: a required
// reference left empty, a number out of range, a prefab without the part it must have. The
// component plays on as best it can (stands idle, stays closed, shows nothing) and the rest of the
// salon plays on; the problem is said once, by object path, in a line of the form
//   "<Type> on '<path>': <problem>; <effect>"
// logged as an error and kept, so a test and the testers' panel (Debugger) list what went wrong
// without reading the log.
//
// Problems found while a file loads (an unknown field, a value a field refuses) are load errors
// instead: the loader names the file and the JSON path, and nothing of the scene is made.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {
class Component;
}

namespace game {

class SetupReport {
 public:
  // Reports `problem` of `who` (a component of class `type`) and what the game does about it,
  // the first time this component has this problem; later calls with the same problem are quiet.
  static void Problem(const engine::Component& who, std::string_view type, std::string_view problem,
                      std::string_view effect);
  // True when `present`; otherwise reports "'<field>' is empty" as a Problem and returns false.
  static bool Require(const engine::Component& who, const char* type, const char* field, bool present,
                      const char* effect);
  // Every problem reported since the last Clear, oldest first.
  static const std::vector<std::string>& Messages();
  // Subjects()[i] is the component Messages()[i] is about (it reads as gone once destroyed).
  static const std::vector<engine::ObjectId>& Subjects();
  static void Clear();
};

}  // namespace game

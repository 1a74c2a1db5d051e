#pragma once
// Marks the classes a designer manages as data assets. It has no run-time behaviour: the
// registry keeps the mark so tools can list the managed kinds.
#include <string>
#include <vector>

namespace game {

struct ManageableDataAttribute {
  static void Mark(const std::string& typeName);
  static bool IsMarked(const std::string& typeName);
  static const std::vector<std::string>& Marked();
};

}  // namespace game

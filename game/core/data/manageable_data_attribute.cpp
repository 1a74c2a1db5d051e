/*
 * Keeps one process-wide list of type names, in the order they were first marked; marking a name
 * again changes nothing.
 */
#include "game/core/data/manageable_data_attribute.hpp"

#include <algorithm>

namespace game {

static std::vector<std::string>& MarkedTypes() {
  // Built on first use, so a Mark made during static initialisation finds it ready.
  static std::vector<std::string> marked;
  return marked;
}

void ManageableDataAttribute::Mark(const std::string& typeName) {
  auto& m = MarkedTypes();
  if (std::find(m.begin(), m.end(), typeName) == m.end()) m.push_back(typeName);
}

bool ManageableDataAttribute::IsMarked(const std::string& typeName) {
  auto& m = MarkedTypes();
  return std::find(m.begin(), m.end(), typeName) != m.end();
}

const std::vector<std::string>& ManageableDataAttribute::Marked() { return MarkedTypes(); }

}  // namespace game

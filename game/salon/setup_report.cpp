/*
 * Turns a missing reference into one logged and stored message per object id and field,
 * remembering the reported pairs in a list shared by all callers.
 */
#include "game/salon/setup_report.hpp"
#include "engine/core/log.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.hpp"

namespace game {

namespace {
struct Reported {
  engine::ObjectId who;
  std::string field;
};
std::vector<Reported>& Seen() {
  static std::vector<Reported> seen;
  return seen;
}
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
}  // namespace

bool SetupReport::Require(const engine::Component& who, const char* type, const char* field, bool present,
                          const char* effect) {
  // Filling a field does not forget its pair, so emptying it again stays silent until Clear.
  if (present) return true;
  auto& seen = Seen();
  const engine::ObjectId id = who.objectId();
  const bool known = std::any_of(seen.begin(), seen.end(),
                                 [&](const Reported& r) { return r.who == id && r.field == field; });
  if (known) return false;
  seen.push_back({id, field});
  std::string message =
      std::string(type) + " on '" + who.gameObject().Path() + "': '" + field + "' is empty; " + effect;
  engine::LogError("{}", message);
  // The move empties the string, so logging has to come first.
  Log().push_back(std::move(message));
  return false;
}

// Returns the live list: a caller that keeps the reference sees Clear empty it.
const std::vector<std::string>& SetupReport::Messages() { return Log(); }

void SetupReport::Clear() {
  Seen().clear();
  Log().clear();
}

}  // namespace game

/*
 * Turns a component's setup fault into one logged error line and keeps that line for later
 * reading. Require funnels into Problem, which drops a pairing of component and problem text it
 * has met before and otherwise appends to three lists held as function statics. The message list
 * and the subject list grow together, so one index means the same report in both until Clear
 * empties them all.
 */
#include "game/core/debug/setup_report.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace game {

namespace {
struct Reported {
  engine::ObjectId who;
  std::string problem;
};
// Built on first use, so a report made while another file's statics are still being initialised
// finds a live list.
std::vector<Reported>& Seen() {
  static std::vector<Reported> seen;
  return seen;
}
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
std::vector<engine::ObjectId>& SubjectList() {
  static std::vector<engine::ObjectId> subjects;
  return subjects;
}
}  // namespace

void SetupReport::Problem(const engine::Component& who, std::string_view type, std::string_view problem,
                          std::string_view effect) {
  auto& seen = Seen();
  const engine::ObjectId id = who.objectId();
  // Checks run in hooks that may come again (a re-enabled station, every save): once is enough.
  const bool known = std::any_of(seen.begin(), seen.end(),
                                 [&](const Reported& r) { return r.who == id && r.problem == problem; });
  // Type and effect are not part of the match: the same component with the same problem but
  // another effect adds nothing.
  if (known) return;
  seen.push_back({id, std::string(problem)});
  std::string message = std::string(type) + " on '" + who.gameObject().Path() + "': " + std::string(problem);
  if (!effect.empty()) message += "; " + std::string(effect);
  engine::LogError("{}", message);
  // Moved only after the logging above has read the text.
  Log().push_back(std::move(message));
  SubjectList().push_back(id);
}

bool SetupReport::Require(const engine::Component& who, const char* type, const char* field, bool present,
                          const char* effect) {
  if (present) return true;
  Problem(who, type, "'" + std::string(field) + "' is empty", effect);
  return false;
}

const std::vector<std::string>& SetupReport::Messages() { return Log(); }

const std::vector<engine::ObjectId>& SetupReport::Subjects() { return SubjectList(); }

void SetupReport::Clear() {
  // Forgetting the seen pairs as well lets a problem that still stands be reported again.
  Seen().clear();
  Log().clear();
  SubjectList().clear();
}

}  // namespace game

#include "engine/analytics/analytics_call.hpp"

#include "engine/analytics/publisher_analytics.hpp"

namespace engine {

namespace {

// An event name as the log writes it: bytes that are not UTF-8 become U+FFFD. Counts end up in
// JSON reports, which refuse such bytes outright.
std::string AsText(const nlohmann::json& name) {
  const std::string text = name.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(text).get<std::string>();
}

}  // namespace

std::string AnalyticsCall::CountName() const {
  const bool named = !args.empty() && args[0].is_string();
  if (service == "gameAnalytics")
    return call == "NewDesignEvent" && named ? AsText(args[0]) : "gameAnalytics." + call;
  // A progression event carries its status first and its name second.
  if (call == "TrackProgressionEvent" && args.size() >= 2 && args[1].is_string())
    return "publisher." + call + ": " + AsText(args[1]);
  return "publisher." + call;
}

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  return "Start";
}

}  // namespace engine

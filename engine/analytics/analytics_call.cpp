#include "engine/analytics/analytics_call.hpp"

#include "engine/analytics/publisher_analytics.hpp"

namespace engine {

std::string AnalyticsCall::CountName() const {
  const bool named = !args.empty() && args[0].is_string();
  if (service == "gameAnalytics")
    return call == "NewDesignEvent" && named ? args[0].get<std::string>() : "gameAnalytics." + call;
  // A progression event carries its status first and its name second.
  if (call == "TrackProgressionEvent" && args.size() >= 2 && args[1].is_string())
    return "publisher." + call + ": " + args[1].get<std::string>();
  return "publisher." + call;
}

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  return "Start";
}

}  // namespace engine

#pragma once
// One call made to an analytics service, as the game made it: which service, which call, and its
// arguments in order. The file log writes it as one JSON line; the recording services keep it.
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

struct AnalyticsCall {
  std::string service;  // "gameAnalytics" or "publisher"
  std::string call;     // the interface's method name, e.g. "NewDesignEvent"
  nlohmann::json args = nlohmann::json::array();

  // The name this call is counted under in run reports: a design event by its event name, a
  // publisher call by "publisher." + its call name (+ ": " + its event name when it has one), so
  // the two services never share a key.
  std::string CountName() const;

  bool operator==(const AnalyticsCall&) const = default;
};

}  // namespace engine

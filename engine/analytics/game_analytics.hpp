#pragma once
// The game-analytics service as the game sees it: initialise once, then design events by name,
// with or without a float value. Calls are accepted at any time after Initialize.
#include <string>

namespace engine {

class GameAnalytics {
 public:
  virtual ~GameAnalytics() = default;
  virtual void Initialize() = 0;
  virtual void NewDesignEvent(const std::string& eventName) = 0;
  virtual void NewDesignEvent(const std::string& eventName, float value) = 0;
};

}  // namespace engine

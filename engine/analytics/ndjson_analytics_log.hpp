#pragma once
// The default analytics services on a desktop: every call becomes one JSON line appended to a
// file (analytics.ndjson in the game's data folder):
//   {"time": 1767000000.25, "service": "gameAnalytics", "call": "NewDesignEvent", "args":
//   ["GameplayStarted"]}
// Each line goes to the file with a single write as soon as the call is made, so a game killed at
// any moment leaves every earlier line whole and loses at most the line being written. Nothing is
// kept open between calls but the file descriptor.
#include <functional>
#include <memory>
#include <string>

#include "engine/analytics/recording_analytics.hpp"

namespace engine {

class NdjsonAnalyticsLog : public AnalyticsCallSink {
 public:
  // Opens (creating when needed) the file for appending; null with `error` set when it cannot.
  // `wallClock` gives the seconds written as "time".
  static std::unique_ptr<NdjsonAnalyticsLog> Open(const std::string& path, std::function<double()> wallClock,
                                                  std::string* error = nullptr);
  ~NdjsonAnalyticsLog() override;
  NdjsonAnalyticsLog(const NdjsonAnalyticsLog&) = delete;
  NdjsonAnalyticsLog& operator=(const NdjsonAnalyticsLog&) = delete;

  const std::string& path() const { return path_; }
  // Lines that could not be written (disk full, file gone); the first is reported as an error,
  // and the game carries on regardless.
  int failedWrites() const { return failedWrites_; }

 protected:
  void Record(AnalyticsCall call) override;

 private:
  NdjsonAnalyticsLog(int fd, std::string path, std::function<double()> wallClock);
  int fd_ = -1;
  std::string path_;
  std::function<double()> wallClock_;
  int failedWrites_ = 0;
};

}  // namespace engine

#include "engine/analytics/ndjson_analytics_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <spdlog/spdlog.h>

namespace engine {

std::unique_ptr<NdjsonAnalyticsLog> NdjsonAnalyticsLog::Open(const std::string& path,
                                                             std::function<double()> wallClock,
                                                             std::string* error) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // O_APPEND: two runs, or a run after a crash, add to the file; each write lands at its end.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<NdjsonAnalyticsLog>(new NdjsonAnalyticsLog(fd, path, std::move(wallClock)));
}

NdjsonAnalyticsLog::NdjsonAnalyticsLog(int fd, std::string path, std::function<double()> wallClock)
    : fd_(fd), path_(std::move(path)), wallClock_(std::move(wallClock)) {}

NdjsonAnalyticsLog::~NdjsonAnalyticsLog() {
  if (fd_ >= 0) ::close(fd_);
}

void NdjsonAnalyticsLog::Record(AnalyticsCall call) {
  nlohmann::json line = {{"time", wallClock_ ? wallClock_() : 0.0},
                         {"service", call.service},
                         {"call", call.call},
                         {"args", std::move(call.args)}};
  // A NaN or infinite value has no JSON form; null keeps the line readable.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // One write per line straight to the kernel: no user-space buffer for a kill to lose.
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Said once: a full disk fails every line after the first, and the game goes on without
      // its log rather than drowning its own output.
      if (failedWrites_++ == 0)
        spdlog::error("analytics log {}: a line could not be written ({}); later failures are only counted",
                      path_, n < 0 ? std::strerror(errno) : "nothing written");
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace engine

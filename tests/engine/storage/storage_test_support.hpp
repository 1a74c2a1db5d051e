/*
 * Test state is tied to object lifetime: TempFolder removes its folder and LogCapture puts the
 * earlier default logger back when they go out of scope. Log messages pass from spdlog's default
 * logger into a RecordingSink, which LogCapture shares with the logger and reads back.
 */
#pragma once
// Helpers shared by the storage tests: a temporary folder per test, whole-file reads and writes,
// and a log sink that records what the store reports.
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace storage_test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "salon-storage-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern then
    // holds the real folder name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload reports failures without throwing, which matters inside a
    // destructor.
    std::filesystem::remove_all(path, ec);
  }
  // A copy would delete the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// Returns an empty string if the file cannot be opened.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing; a failed lookup
  // counts as absent.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

struct LogLine {
  spdlog::level::level_enum level;
  std::string text;
};

class RecordingSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<LogLine> lines;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // The payload only views the message's buffer, so the text is copied.
    lines.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
  }
  void flush_() override {}
};

// Routes the default logger into a RecordingSink while it lives.
class LogCapture {
 public:
  LogCapture() : previous(spdlog::default_logger()), sink(std::make_shared<RecordingSink>()) {
    auto logger = std::make_shared<spdlog::logger>("storage-test", sink);
    // A new logger drops trace and debug messages by default.
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
  }
  ~LogCapture() { spdlog::set_default_logger(previous); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  size_t Count(spdlog::level::level_enum level) const {
    size_t n = 0;
    for (const LogLine& line : sink->lines) n += line.level == level;
    return n;
  }
  const std::vector<LogLine>& Lines() const { return sink->lines; }

 private:
  std::shared_ptr<spdlog::logger> previous;
  std::shared_ptr<RecordingSink> sink;
};

}  // namespace storage_test

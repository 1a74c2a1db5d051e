#pragma once
// Running the salon executable from a test: its exit status and everything it printed.
#include <string>

namespace e2e {

struct RunResult {
  int status = -1;     // the exit status; -1 when it did not exit normally
  std::string output;  // stdout and stderr together
};

// The built salon binary.
std::string SalonBinary();
// Runs a shell command line, capturing both output streams.
RunResult RunCommand(const std::string& command);
// The salon with `args`, without a display and with silent audio.
RunResult Salon(const std::string& args);

}  // namespace e2e

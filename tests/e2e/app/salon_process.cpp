/*
 * Runs the salon binary through a shell and blocks until it ends: the merged output is read to its
 * end before the exit status is collected.
 */
#include "tests/e2e/app/salon_process.hpp"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace e2e {

std::string SalonBinary() { return SALON_BINARY; }

RunResult RunCommand(const std::string& command) {
  RunResult r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), pipe)) r.output += buf.data();
  // Reading to the end first keeps a full pipe from blocking the child while pclose waits.
  const int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

RunResult Salon(const std::string& args) {
  return RunCommand("env -u DISPLAY SDL_AUDIODRIVER=dummy " + SalonBinary() + " " + args);
}

}  // namespace e2e

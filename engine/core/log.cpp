/*
 * Routes the engine's log calls to spdlog.
 */
#include "engine/core/log.hpp"

#include <spdlog/spdlog.h>

namespace engine {

void SetLoggingEnabled(bool enabled) {
  spdlog::set_level(enabled ? spdlog::level::debug : spdlog::level::err);
}

// Passed as an argument, so braces in the message are not parsed as a format.
void LogErrorText(std::string_view message) { spdlog::error("{}", message); }

bool IsDebugBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

}  // namespace engine

#pragma once
// Switches the engine's logger, and the one call that reports a broken set-up. Errors are always
// reported, in every build: a failure is never silent.
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace engine {

void SetLoggingEnabled(bool enabled);
bool IsDebugBuild();

// Writes one error line to the log.
void LogErrorText(std::string_view message);

// LogError("{}: {} is not set", path, field): the same with the line formatted first.
template <class... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
  LogErrorText(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace engine

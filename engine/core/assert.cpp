#include "engine/core/assert.hpp"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

AssertHandler gHandler = nullptr;

[[noreturn]] void LogAndAbort(const AssertInfo& info) {
  // Straight to stderr, as assert() does: the logger may be off, buffered or on stdout.
  std::fprintf(stderr, "%s:%d: assertion `%s` failed: %.*s\n", info.file, info.line, info.condition,
               static_cast<int>(info.message.size()), info.message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
  AssertHandler previous = gHandler;
  gHandler = handler;
  return previous;
}

void AssertFailed(const char* condition, std::string_view message, const char* file, int line) {
  const AssertInfo info{condition, message, file, line};
  if (gHandler) {
    gHandler(info);
    return;
  }
  LogAndAbort(info);
}

}  // namespace engine

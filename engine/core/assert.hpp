#pragma once
// Contract checks.
//
//   ENGINE_ASSERT(ref, "the object was destroyed; hold a Ref and test it before use");
//
// Guarantee: when the condition is false, the assert handler gets the condition's text, the
// message, the file and the line, in every build type. A true condition costs one branch; the
// message is not evaluated.
// The message names the fix ("call this from a component's hook, where a world is stepping"),
// not only the fault, since the person reading it is the one who has to change the call.
// Handler: the default writes "file:line: assertion `cond` failed: message" to stderr and aborts.
// Tests install one that throws (so EXPECT_THROW sees the broken contract) or records and returns.
// A handler that returns lets the caller run on past the broken contract: only tests do that, and
// the code after an assert may rely on what it checked. Main thread only, like the rest of the
// engine; asserting in a noexcept function with a throwing handler ends the process.
// Header only, so that every engine module can assert whatever it links (the routine module sits
// below the core one).
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace engine {

struct AssertInfo {
  const char* condition;
  std::string_view message;
  const char* file;
  int line;
};

using AssertHandler = void (*)(const AssertInfo& info);

namespace assert_detail {
inline AssertHandler& Slot() {
  static AssertHandler handler = nullptr;
  return handler;
}
// Straight to stderr, as assert() does: the logger may be off, buffered or on stdout.
[[noreturn]] inline void LogAndAbort(const AssertInfo& info) {
  std::fprintf(stderr, "%s:%d: assertion `%s` failed: %.*s\n", info.file, info.line, info.condition,
               static_cast<int>(info.message.size()), info.message.data());
  std::fflush(stderr);
  std::abort();
}
}  // namespace assert_detail

// Installs `handler` (null: the default) and returns the one it replaces (null while the default
// was installed).
inline AssertHandler SetAssertHandler(AssertHandler handler) {
  AssertHandler previous = assert_detail::Slot();
  assert_detail::Slot() = handler;
  return previous;
}

// Calls the installed handler. Called by ENGINE_ASSERT; call it directly where the check does not
// fit in a condition.
inline void AssertFailed(const char* condition, std::string_view message, const char* file, int line) {
  const AssertInfo info{condition, message, file, line};
  if (AssertHandler handler = assert_detail::Slot()) {
    handler(info);
    return;
  }
  assert_detail::LogAndAbort(info);
}

// The handler for as long as the object lives; the previous one comes back when it goes, also when
// an exception leaves the scope.
class ScopedAssertHandler {
 public:
  explicit ScopedAssertHandler(AssertHandler handler) : previous_(SetAssertHandler(handler)) {}
  ~ScopedAssertHandler() { SetAssertHandler(previous_); }
  ScopedAssertHandler(const ScopedAssertHandler&) = delete;
  ScopedAssertHandler& operator=(const ScopedAssertHandler&) = delete;

 private:
  AssertHandler previous_;
};

}  // namespace engine

#define ENGINE_ASSERT(condition, message)                                \
  do {                                                                   \
    if (!(condition)) [[unlikely]]                                       \
      ::engine::AssertFailed(#condition, (message), __FILE__, __LINE__); \
  } while (false)

#pragma once
// The engine's one check for contracts it assumes of its callers. A failed check names the
// broken condition and what the caller should do instead, then goes to the handler: by default
// it prints both and aborts; a test may install a handler that records or throws.
//
//   ENGINE_ASSERT(target != nullptr, "check the Ref before using it (if (ref) ...)");
//
// Header only, so that every engine module can use it whatever it links.
#include <cstdio>
#include <cstdlib>

namespace engine {

struct AssertFailure {
  const char* condition;
  const char* fix;  // what the caller should do instead
  const char* file;
  int line;
};

using AssertHandler = void (*)(const AssertFailure&);

[[noreturn]] inline void AbortOnAssert(const AssertFailure& f) {
  std::fprintf(stderr, "%s:%d: engine contract broken: %s\n  fix: %s\n", f.file, f.line, f.condition, f.fix);
  std::fflush(stderr);
  std::abort();
}

inline AssertHandler& AssertHandlerSlot() {
  static AssertHandler handler = &AbortOnAssert;
  return handler;
}

// Installs `handler` (null restores the default) and returns the one it replaces.
inline AssertHandler SetAssertHandler(AssertHandler handler) {
  AssertHandler previous = AssertHandlerSlot();
  AssertHandlerSlot() = handler ? handler : &AbortOnAssert;
  return previous;
}

inline void AssertFailed(const char* condition, const char* fix, const char* file, int line) {
  AssertHandlerSlot()({condition, fix, file, line});
}

}  // namespace engine

#define ENGINE_ASSERT(condition, fix) \
  ((condition) ? static_cast<void>(0) : ::engine::AssertFailed(#condition, fix, __FILE__, __LINE__))

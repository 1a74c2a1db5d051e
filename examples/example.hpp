#pragma once
// How every example ends: each claim it makes is checked and printed, and the exit status says
// whether all of them held, so CI runs the examples as tests.
#include <cstdio>
#include <initializer_list>

namespace example {

struct Claim {
  const char* what;
  bool held;
};

inline int Report(std::initializer_list<Claim> claims) {
  int failed = 0;
  for (const Claim& c : claims) {
    std::printf("%s %s\n", c.held ? "ok  " : "FAIL", c.what);
    if (!c.held) ++failed;
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace example

#pragma once
// A count of scopes under way (re-entrant calls nested, walks in progress), kept right however
// the scope is left: a hook that throws (a test's assert handler) must not leave it counted.

namespace engine {

class ScopedCount {
 public:
  explicit ScopedCount(int& count) : count_(++count) {}
  ~ScopedCount() { --count_; }
  ScopedCount(const ScopedCount&) = delete;
  ScopedCount& operator=(const ScopedCount&) = delete;

 private:
  int& count_;
};

}  // namespace engine

// What the seeded random-sequence tests share: a small generator that gives the same run for the
// same seed on every platform (std's distributions do not), a key for records kept per object
// id, a walk over every object of a world and the report of a seed's faults.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/world.hpp"

namespace testing_support {

// splitmix64.
struct SeededRng {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
  bool Chance(int percent) { return Below(100) < static_cast<size_t>(percent); }
  template <typename T>
  T* AnyOf(const std::vector<T*>& all) {
    return all.empty() ? nullptr : all[Below(all.size())];
  }
};

inline uint64_t ObjectKey(engine::ObjectId id) {
  return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

// Every object, depth first in sibling order.
inline std::vector<engine::GameObject*> AllObjects(const engine::World& world) {
  std::vector<engine::GameObject*> out;
  std::vector<engine::Transform*> stack(world.roots().rbegin(), world.roots().rend());
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    out.push_back(&t->gameObject());
    for (int i = t->childCount(); i-- > 0;) stack.push_back(&t->GetChild(i));
  }
  return out;
}

inline std::vector<engine::Component*> AllComponents(const engine::World& world) {
  std::vector<engine::Component*> all;
  for (engine::GameObject* g : AllObjects(world))
    for (auto& c : g->components()) all.push_back(c.get());
  return all;
}

// One line per fault under the seed that found them, for the failure message.
inline std::string SeedFaults(uint64_t seed, const std::vector<std::string>& faults) {
  std::ostringstream out;
  out << "seed " << seed << ":";
  for (const std::string& f : faults) out << "\n  " << f;
  return out.str();
}

}  // namespace testing_support

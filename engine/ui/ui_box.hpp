#pragma once
// An axis-aligned rectangle and the nine-way alignment that UI layout and text share.
#include <cstdint>

#include "engine/core/math.hpp"

namespace engine {

struct UiBox {
  Vec2 min{0.0f};
  Vec2 max{0.0f};

  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  // A box from two corners in any order (a negative scale flips a rect).
  static UiBox FromCorners(Vec2 a, Vec2 b) { return {glm::min(a, b), glm::max(a, b)}; }
};

enum class UiAlignment : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// Where the alignment sits in a box, 0 left/top to 1 right/bottom (screen order, y down).
inline Vec2 AlignmentFactors(UiAlignment a) {
  const int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

}  // namespace engine

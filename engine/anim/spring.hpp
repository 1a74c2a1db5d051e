#pragma once
// A damped spring for things that lag and spring back (a stack leaning as its carrier speeds
// up or turns). The value is pulled to rest by `stiffness`, slowed by `damping` and pushed by
// an outside acceleration; it is stepped in short fixed sub-steps, so a long frame neither
// overshoots further nor blows up.
#include <algorithm>
#include <cmath>

#include "engine/core/math.hpp"

namespace engine {

struct Spring3 {
  Vec3 value{0.0f};
  Vec3 velocity{0.0f};

  static constexpr float kMaxStep = 1.0f / 120.0f;

  void Step(Vec3 push, float stiffness, float damping, float dt) {
    if (!(dt > 0.0f)) return;
    const int steps = std::max(1, static_cast<int>(std::ceil(dt / kMaxStep)));
    const float h = dt / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
      velocity += (push - stiffness * value - damping * velocity) * h;
      value += velocity * h;
    }
  }
  void Reset() { value = velocity = Vec3(0.0f); }
};

}  // namespace engine

#pragma once
// A headless world with one object to tween, and helpers to step it by seconds.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"

namespace engine::testing {

class TweenWorld : public ::testing::Test {
 protected:
  World world;
  GameObject& obj = world.CreateObject("Obj");
  Transform& t = obj.transform();

  int FramesOf(float seconds) const { return static_cast<int>(std::lround(seconds / world.fixedStep)); }
  // Steps `frames` frames and calls `each` after every one.
  void StepEach(int frames, const std::function<void()>& each) {
    for (int i = 0; i < frames; ++i) {
      world.Step();
      each();
    }
  }
  size_t Active() { return world.Service<TweenSystem>().activeCount(); }
};

// Runs `fn` in the frame tick, before the frame's tween phase.
struct OnUpdateHook : Component {
  std::function<void()> fn;
  void OnUpdate() override {
    if (fn) fn();
  }
};

// Runs `fn` in the late tick, after the frame's tween phase.
struct OnLateUpdateHook : Component {
  std::function<void()> fn;
  void OnLateUpdate() override {
    if (fn) fn();
  }
};

inline void ExpectVecNear(Vec3 a, Vec3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace engine::testing

/*
 * Checks the quaternion helpers by where they turn +Z and by Euler round trips.
 */
#include <gtest/gtest.h>

#include "engine/core/math.hpp"

using namespace engine;

TEST(Math, EulerConventionAndRoundTrip) {
  // +90 about Y turns +Z towards +X.
  const Vec3 f = EulerToQuat({0, 90, 0}) * Vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
  struct Case {
    Vec3 euler;
  };
  for (Case c : {Case{{10, 20, 30}}, Case{{0, 270, 0}}, Case{{350, 45, 5}}, Case{{0, 0, 0}}}) {
    const Vec3 back = QuatToEuler(EulerToQuat(c.euler));
    // Rotations are compared, not angles, since several triples can name one rotation: 270 about Y
    // equals -90.
    EXPECT_LT(Angle(EulerToQuat(back), EulerToQuat(c.euler)), 1e-2) << c.euler.x << "," << c.euler.y;
  }
}

TEST(Math, LookRotationMapsForwardAndHandlesStraightDown) {
  const Quat q = LookRotation({1, 0, 0});
  const Vec3 f = q * Vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1, 1e-5);
  // Down is parallel to the world's vertical, where a cross product with it vanishes.
  const Quat down = LookRotation({0, -1, 0});
  const Vec3 d = down * Vec3(0, 0, 1);
  EXPECT_NEAR(d.y, -1, 1e-5);
  EXPECT_FALSE(std::isnan(d.x));
}

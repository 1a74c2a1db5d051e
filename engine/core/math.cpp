/*
 * Stateless helpers for rotations, stepping towards a target and interpolation on glm types.
 * Angles are passed and returned in degrees and turn into radians only around the trigonometric
 * calls. EulerToQuat and QuatToEuler depend on the same axis order, so a change to one must be
 * matched in the other.
 */
#include "engine/core/math.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Quat EulerToQuat(Vec3 e) {
  const Quat qx = glm::angleAxis(e.x * kDeg2Rad, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(e.y * kDeg2Rad, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(e.z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

// fmod keeps the sign of its input, so a negative rest is moved up a turn: -90 becomes 270. A
// result within rounding of a full turn snaps to 0, so 359.9998 reads as 0.
static float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 359.9995f) a = 0;
  return a;
}

Vec3 QuatToEuler(Quat q) {
  // Inverse of qy * qx * qz: read the rotation matrix columns.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]
  const float sx = -m[2][1];
  float x, y, z;
  if (std::abs(sx) < 0.99999f) {
    x = std::asin(std::clamp(sx, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into yaw.
    x = sx > 0 ? kPi / 2 : -kPi / 2;
    // With roll set to zero the first matrix column is (cos y, 0, -sin y), which still gives a
    // well-defined yaw here.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight along `up`: any right vector will do, pick a stable one.
    r = glm::cross(std::abs(f.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

float Angle(Quat a, Quat b) {
  // q and -q are the same rotation, hence the absolute value; the cap stops rounding above 1 from
  // making acos return NaN.
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle <= 1e-4f) return to;
  const float t = std::min(1.0f, maxDegrees / angle);
  return glm::normalize(glm::slerp(from, to, t));
}

Vec3 MoveTowards(Vec3 from, Vec3 to, float maxDistance) {
  const Vec3 d = to - from;
  const float dist = glm::length(d);
  if (dist <= maxDistance || dist < 1e-9f) return to;
  return from + d / dist * maxDistance;
}

float DeltaAngle(float from, float to) {
  // From 350 to 10 the difference is -340, which the last step turns into 20.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : (v - a) / (b - a); }

Vec3 GroundDirection(Vec3 axis) {
  axis.y = 0.0f;
  const float len = glm::length(axis);
  return len > 0.00001f ? axis / len : Vec3(0.0f);
}

Quat Nlerp(Quat from, Quat to, float t) {
  if (glm::dot(from, to) < 0.0f) to = -to;
  const Quat q(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
               from.z + (to.z - from.z) * t);
  return glm::normalize(q);
}

}  // namespace engine

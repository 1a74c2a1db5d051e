/*
 * Builds a world-space matrix that scales a drawn object, then tilts and shifts it about its
 * position, then bends it sideways by an amount that grows with height.
 */
#include "engine/anim/draw_offset.hpp"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.hpp"

namespace engine {

namespace {

float HeightAbove(const Transform& t, Vec3 at) { return at.y - t.position().y; }

}  // namespace

bool DrawOffset::AtRest() const {
  return offset == Vec3(0.0f) && tilt == Quat(1, 0, 0, 0) && scale == Vec3(1.0f) &&
         (bendHeight <= 0.0f || lean == Vec3(0.0f));
}

Vec3 DrawOffset::BendDisplacement(Vec3 at) const {
  if (bendHeight <= 0.0f) return Vec3(0.0f);
  const float h = HeightAbove(transform(), at);
  if (h <= 0.0f) return Vec3(0.0f);
  const float f = h / bendHeight;
  // Squaring keeps the base upright: half of bendHeight gives a quarter of lean, and twice
  // bendHeight gives four times lean.
  return Vec3(lean.x, 0.0f, lean.z) * (f * f);
}

Mat4 DrawOffset::Matrix(Vec3 at) const {
  const Transform& own = transform();
  const Vec3 origin = own.position();
  Mat4 m(1.0f);
  if (scale != Vec3(1.0f)) {
    const Mat4 w = own.localToWorld();
    // Going through w and back scales along the object's own axes, though the matrix takes
    // world-space points.
    m = w * glm::scale(Mat4(1.0f), scale) * glm::inverse(w);
  }
  if (tilt != Quat(1, 0, 0, 0) || offset != Vec3(0.0f))
    m = glm::translate(Mat4(1.0f), origin + offset) * glm::mat4_cast(tilt) *
        glm::translate(Mat4(1.0f), -origin) * m;
  const Vec3 d = BendDisplacement(at);
  if (d != Vec3(0.0f)) {
    // The slope of the curve at this height: the drawn piece leans along it.
    const float h = HeightAbove(own, at);
    // Derivative of the squared curve: lean.x 0.5 with h and bendHeight both 2 gives slope 0.5, a
    // turn of about 26.6 degrees.
    const Vec3 slope = Vec3(lean.x, 0.0f, lean.z) * (2.0f * h / (bendHeight * bendHeight));
    const float len = glm::length(slope);
    Mat4 bend = glm::translate(Mat4(1.0f), at + d);
    if (len > 1e-6f)
      bend = bend * glm::mat4_cast(glm::angleAxis(std::atan(len), glm::cross(Vec3(0, 1, 0), slope / len)));
    m = bend * glm::translate(Mat4(1.0f), -at) * m;
  }
  return m;
}

}  // namespace engine

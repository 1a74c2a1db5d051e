#pragma once
// A collider's shape placed in the world, and exact geometric queries on such shapes: overlap,
// separation, sweeps and rays.
//
// Guarantee: every query is exact up to float rounding in the frame of the shapes involved, for
// boxes of any size. `ShapesOverlap` reports true exactly when the closed solids share a point, so
// a touching pair overlaps; trigger exits rely on this. `SweepRound` never reports a time past the
// true time of contact. (Bullet's GJK-based casts lose centimetres on boxes tens of metres long and
// miss walls hundreds of metres long outright, which is why rays and sweeps do not use them.)
// Algorithm: sphere and capsule work reduces to point and segment distances ("round" shapes are a
// core point or segment grown by a radius); segment against box minimises the squared distance
// piecewise (a convex piecewise quadratic in the segment parameter, with breaks where the segment
// crosses a face plane); box against box is the separating axis test on 15 axes. A sweep is
// conservative advancement: the distance between convex sets under translation is convex in time,
// so each tangent step lands at or before contact.
#include <glm/mat3x3.hpp>

#include "engine/physics/physics_types.hpp"

namespace engine {

struct WorldShape {
  ShapeType type = ShapeType::Box;
  glm::vec3 center{0.0f};
  glm::mat3 axes{1.0f};         // columns: the shape's local X, Y, Z in world space
  glm::vec3 halfExtents{0.0f};  // box
  float radius = 0.0f;          // sphere, capsule
  float halfSegment = 0.0f;     // capsule: half the distance between its cap centres, along axes[1]
};

struct Aabb {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
};

// `center` is the shape's offset in the frame given by position and rotation.
WorldShape MakeWorldShape(const ShapeDesc& shape, glm::vec3 center, glm::vec3 position, glm::quat rotation);
// The same for a shape SanitizeShape has already been through.
WorldShape PlaceShape(const ShapeDesc& sanitized, glm::vec3 center, glm::vec3 position, glm::quat rotation);
// Where a placed shape's centre lies for a pose: a shape moved without turning keeps its axes and
// takes this centre, exactly as PlaceShape would give it.
inline glm::vec3 PlacedCenter(const glm::mat3& axes, glm::vec3 center, glm::vec3 position) {
  return position + axes * center;
}
Aabb ComputeAabb(const WorldShape& shape);
// Half the size of ComputeAabb's box, which is the shape's centre give or take this; it depends
// on the shape's size and axes only.
glm::vec3 AabbExtent(const WorldShape& shape);
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);

// Distance between a round shape `a` (sphere or capsule) and any shape `b`, negative when they
// overlap, with the unit normal pointing from b towards a. When a's core lies inside a box the
// distance is minus the depth along the box face nearest to it.
struct Separation {
  float distance = 0.0f;
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  // a's core reaches into box b: the normal then only says which face is nearest one core point,
  // which need not be a way out (from a box standing on a floor it points down into the floor).
  bool coreInside = false;
};
Separation RoundSeparation(const WorldShape& a, const WorldShape& b);

// How far round shape `a` must move along unit `direction` for box `b` to lie wholly behind it
// with `gap` to spare, b's extent along the direction against a's; 0 when it already does.
float ClearanceAlong(const WorldShape& a, const WorldShape& box, glm::vec3 direction, float gap);

// The earliest fraction in [0, 1] of the translation of round shape `a` by `motion` at which it
// comes within `gap` of `b`. False when it never does, or when it starts within the gap but is not
// moving towards b (a grazing or receding motion is not blocked).
struct SweepHit {
  float fraction = 1.0f;
  glm::vec3 normal{0.0f};  // from b towards a at the contact
};
bool SweepRound(const WorldShape& a, glm::vec3 motion, const WorldShape& b, float gap, SweepHit& hit);

// A ray from `origin` along unit `direction`. A ray that starts inside a shape does not hit it.
struct RayShapeHit {
  float distance = 0.0f;
  glm::vec3 normal{0.0f};
};
bool RayShape(const WorldShape& shape, glm::vec3 origin, glm::vec3 direction, float maxDistance,
              RayShapeHit& hit);

// The capsule around a shape, standing along its local Y: itself for spheres and capsules.
WorldShape EnclosingRound(const WorldShape& shape);

// Size limits every shape is clamped to, so no solver ever sees a degenerate shape: sizes by
// magnitude, at least 0.1 mm and at most 100 km (half sizes and radii); NaN is the least.
ShapeDesc SanitizeShape(const ShapeDesc& shape);

}  // namespace engine

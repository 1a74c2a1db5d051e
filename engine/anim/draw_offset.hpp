#pragma once
// A pose for the eye only. What is drawn of an object and of everything under it can be moved,
// turned, scaled and bent by a DrawOffset on it, while the transform that physics, navigation
// and the game read stays where it is: squashes, bounces and sways live here so that they never
// shift a trigger, a slot or a seat.
//
// Guarantees. At rest (the defaults) it changes nothing. Offsets on several ancestors of a shape
// compose, the nearest first. The bend moves a point at height h above the object's origin
// sideways by `lean` * (h / bendHeight)^2 and tilts it along that curve, so what stands higher
// lags more, and nothing at or below the origin moves.
// Assumes. Main thread; read by the frame builder between frames.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class DrawOffset : public Component {
 public:
  Vec3 offset{0.0f};        // world units
  Quat tilt{1, 0, 0, 0};    // a world-space turn about the object's origin
  Vec3 scale{1.0f};         // along the object's own axes, about its origin
  Vec3 lean{0.0f};          // sideways (world) displacement at `bendHeight` above the origin
  float bendHeight = 0.0f;  // 0: no bend

  bool AtRest() const;
  // The world-space matrix that goes in front of a model drawn with its origin at world point
  // `at` under this object.
  Mat4 Matrix(Vec3 at) const;
  // Just the bend's part at `at`, as a displacement and a turn about `at`.
  Vec3 BendDisplacement(Vec3 at) const;
};

}  // namespace engine

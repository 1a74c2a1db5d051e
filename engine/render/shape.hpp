#pragma once
// What an object looks like: one of the renderer's primitives in a colour, drawn with the
// object's world transform. Characters and stations are built from several of them.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class ShapeKind { Box, Sphere, Capsule, Cylinder, Cone, Plane };

class Shape : public Component {
 public:
  ShapeKind kind = ShapeKind::Box;
  Color color{0.9f, 0.9f, 0.9f, 1.0f};
  bool shadow = false;  // a soft blob on the ground under it
};

void RegisterShapeTypes();

}  // namespace engine

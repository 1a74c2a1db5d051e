#pragma once
// What an object looks like: one of the renderer's primitives in a colour, drawn with the
// object's world transform. Characters and stations are built from several of them.
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class ShapeKind { Box, Sphere, Capsule, Cylinder, Cone, Plane };

class Shape : public Component {
 public:
  ShapeKind kind = ShapeKind::Box;
  Color color{0.9f, 0.9f, 0.9f, 1.0f};
  bool shadow = false;  // a soft blob on the ground under it
};

// A faint, see-through picture of another object's shapes, whether that object is active or not:
// what a place will become before it is there. The picture stands at this object as the source's
// shapes stand to the source (a ghost placed where the source will be shows it in place; scaling
// the ghost scales the picture). Drawn while this component is active and enabled.
class ShapeGhost : public Component {
 public:
  Ref<GameObject> source;
  float alpha = 0.3f;    // opacity of every shape of the picture
  float whiten = 0.35f;  // 0 keeps the colours, 1 draws it all white
};

void RegisterShapeTypes();

}  // namespace engine

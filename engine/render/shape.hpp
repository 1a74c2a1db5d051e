#pragma once
// What an object looks like: one of the renderer's primitives in a colour, drawn with the
// object's world transform. Characters and stations are built from several of them.
//
// The shaped kinds take their design from the fields below (a rounded box's size and corner
// radius, a lathe's profile, a torus's tube), so a model is composed in prefab data; the
// object's scale still applies on top. Their mesh is looked up once per design and kept.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class ShapeKind { Box, Sphere, Capsule, Cylinder, Cone, Plane, RoundedBox, Lathe, Torus };

class Shape : public Component {
 public:
  ShapeKind kind = ShapeKind::Box;
  Color color{0.9f, 0.9f, 0.9f, 1.0f};
  bool shadow = false;  // a soft blob on the ground under it
  // Lets the sun's shadow map skip it (floor decals, glass); it is still shaded by others.
  bool castShadow = true;
  // A floor or wall pattern in world units: square tiles of this size with darker grout lines,
  // on whichever faces it has; 0 draws the plain colour.
  float tiles = 0.0f;
  Vec3 size{1.0f};            // RoundedBox: full extent
  float radius = 0.1f;        // RoundedBox: corner radius; Torus: tube radius (ring radius 0.5)
  std::vector<Vec2> profile;  // Lathe: (radius, height) points, bottom to top along the outside
  int segments = 16;          // Lathe, Torus: steps around the axis

  // The renderer's mesh for this shape: -1 for the plain kinds (drawn from the unit primitive
  // of the same kind), else the id of its shaped mesh.
  int MeshId() const;

 private:
  mutable int meshId_ = -1;
  mutable ShapeKind meshKind_ = ShapeKind::Box;
  mutable std::vector<Vec2> meshProfile_;
  mutable Vec3 meshSize_{0.0f};
  mutable float meshRadius_ = -1.0f;
  mutable int meshSegments_ = 0;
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

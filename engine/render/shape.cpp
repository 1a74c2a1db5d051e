#include "engine/render/shape.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/render/pose_part.hpp"
#include "engine/render/primitive_mesh.hpp"

namespace engine {

template <>
struct EnumNames<ShapeKind> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"Box",   "Sphere",     "Capsule", "Cylinder", "Cone",
                                                "Plane", "RoundedBox", "Lathe",   "Torus"};
    return &names;
  }
};

int Shape::MeshId() const {
  if (kind != ShapeKind::RoundedBox && kind != ShapeKind::Lathe && kind != ShapeKind::Torus) return -1;
  // The design rarely changes once loaded: compare it with the one the cached id was made for.
  if (meshId_ < 0 || meshKind_ != kind || meshSize_ != size || meshRadius_ != radius ||
      meshSegments_ != segments || meshProfile_ != profile) {
    ShapeParams params;
    params.size = size;
    params.radius = radius;
    params.profile = profile;
    params.segments = segments;
    meshId_ = ShapedMeshId(static_cast<PrimitiveKind>(kind), params);
    meshKind_ = kind;
    meshSize_ = size;
    meshRadius_ = radius;
    meshSegments_ = segments;
    meshProfile_ = profile;
  }
  return meshId_;
}

namespace {

// A lathe needs a line to turn: two points or more, none inside the axis.
std::string ProfileProblem(const Json& j) {
  if (!j.is_array()) return {};  // the list codec names the wrong type
  if (j.size() < 2)
    return "a lathe profile needs at least 2 (radius, height) points, got " + std::to_string(j.size());
  for (size_t i = 0; i < j.size(); ++i)
    if (j[i].is_array() && !j[i].empty() && j[i][0].is_number() && j[i][0].get<double>() < 0.0)
      return "point " + std::to_string(i) + " has a negative radius " + j[i][0].dump();
  return {};
}

}  // namespace

void RegisterShapeTypes() {
  RegisterComponent<Shape>("Shape")
      .Field("kind", &Shape::kind)
      .Field("color", &Shape::color)
      .Field("shadow", &Shape::shadow)
      .Field("castShadow", &Shape::castShadow)
      .Field("tiles", &Shape::tiles)
      .Min(0.0)
      .Field("size", &Shape::size)
      .Field("radius", &Shape::radius)
      .Min(0.0)
      .Field("profile", &Shape::profile)
      .Check(ProfileProblem)
      .Field("segments", &Shape::segments)
      .Min(3);
  RegisterComponent<ShapeGhost>("ShapeGhost")
      .Field("source", &ShapeGhost::source)
      .Field("alpha", &ShapeGhost::alpha)
      .Field("whiten", &ShapeGhost::whiten);
  // Bodies are built of shapes, and their parts turn with them.
  RegisterPosePartTypes();
}

}  // namespace engine

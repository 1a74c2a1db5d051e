#include "engine/render/shape.hpp"

#include "engine/core/field_codec.hpp"

namespace engine {

template <>
struct EnumNames<ShapeKind> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane"};
    return &names;
  }
};

void RegisterShapeTypes() {
  RegisterComponent<Shape>("Shape")
      .Field("kind", &Shape::kind)
      .Field("color", &Shape::color)
      .Field("shadow", &Shape::shadow);
  RegisterComponent<ShapeGhost>("ShapeGhost")
      .Field("source", &ShapeGhost::source)
      .Field("alpha", &ShapeGhost::alpha)
      .Field("whiten", &ShapeGhost::whiten);
}

}  // namespace engine

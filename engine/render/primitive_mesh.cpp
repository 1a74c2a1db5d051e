#include "engine/render/primitive_mesh.hpp"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr int kSegments = 16;     // around the Y axis
constexpr int kSphereBands = 10;  // pole to pole
constexpr int kCapBands = 4;      // per capsule hemisphere

// One ring of a surface of revolution: radius and height, and the normal in the (r, y) plane.
struct ProfilePoint {
  float r, y, nr, ny;
};

std::uint16_t Index(const PrimitiveMesh& mesh) { return static_cast<std::uint16_t>(mesh.vertices.size()); }

// Rings are listed bottom to top. Triangles (k, j), (k+1, j), (k, j+1) wind outwards because the
// profile tangent crossed with the angular tangent points away from the axis.
void Lathe(PrimitiveMesh& mesh, const std::vector<ProfilePoint>& profile) {
  const std::uint16_t base = Index(mesh);
  const int stride = kSegments + 1;  // the seam column is duplicated
  for (const ProfilePoint& p : profile) {
    for (int j = 0; j <= kSegments; ++j) {
      float a = 2.0f * kPi * static_cast<float>(j) / kSegments;
      float c = std::cos(a), s = std::sin(a);
      mesh.vertices.push_back({{p.r * c, p.y, p.r * s}, glm::normalize(glm::vec3(p.nr * c, p.ny, p.nr * s))});
    }
  }
  for (size_t k = 0; k + 1 < profile.size(); ++k) {
    for (int j = 0; j < kSegments; ++j) {
      auto at = [&](size_t ring, int col) { return static_cast<std::uint16_t>(base + ring * stride + col); };
      if (profile[k].r > 0.0f)
        mesh.indices.insert(mesh.indices.end(), {at(k, j), at(k + 1, j), at(k, j + 1)});
      if (profile[k + 1].r > 0.0f)
        mesh.indices.insert(mesh.indices.end(), {at(k + 1, j), at(k + 1, j + 1), at(k, j + 1)});
    }
  }
}

void Cap(PrimitiveMesh& mesh, float radius, float y, bool up) {
  const std::uint16_t centre = Index(mesh);
  const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
  mesh.vertices.push_back({{0.0f, y, 0.0f}, n});
  for (int j = 0; j <= kSegments; ++j) {
    float a = 2.0f * kPi * static_cast<float>(j) / kSegments;
    mesh.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, n});
  }
  for (int j = 0; j < kSegments; ++j) {
    auto rim = [&](int col) { return static_cast<std::uint16_t>(centre + 1 + col); };
    if (up)
      mesh.indices.insert(mesh.indices.end(), {centre, rim(j + 1), rim(j)});
    else
      mesh.indices.insert(mesh.indices.end(), {centre, rim(j), rim(j + 1)});
  }
}

// A quad (-u -v, u -v, u v, -u v) winds towards cross(u, v).
void Quad(PrimitiveMesh& mesh, glm::vec3 centre, glm::vec3 u, glm::vec3 v) {
  const std::uint16_t base = Index(mesh);
  const glm::vec3 n = glm::normalize(glm::cross(u, v));
  for (glm::vec3 corner : {centre - u - v, centre + u - v, centre + u + v, centre - u + v})
    mesh.vertices.push_back({corner, n});
  mesh.indices.insert(mesh.indices.end(),
                      {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), base,
                       static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
}

// Latitude rings of a hemisphere or sphere of radius 0.5 around height `centreY`.
void AddArc(std::vector<ProfilePoint>& profile, float centreY, float fromAngle, float toAngle, int bands) {
  for (int i = 0; i <= bands; ++i) {
    float phi = fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / bands;
    float c = std::cos(phi), s = std::sin(phi);
    if (std::abs(c) < 1e-6f) c = 0.0f;  // exact poles, so their degenerate triangles are skipped
    profile.push_back({0.5f * c, centreY + 0.5f * s, c, s});
  }
}

PrimitiveMesh Box() {
  PrimitiveMesh mesh;
  const glm::vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
  Quad(mesh, x, y, z);
  Quad(mesh, -x, z, y);
  Quad(mesh, y, z, x);
  Quad(mesh, -y, x, z);
  Quad(mesh, z, x, y);
  Quad(mesh, -z, y, x);
  return mesh;
}

PrimitiveMesh Sphere() {
  PrimitiveMesh mesh;
  std::vector<ProfilePoint> profile;
  AddArc(profile, 0.0f, -kPi / 2, kPi / 2, kSphereBands);
  Lathe(mesh, profile);
  return mesh;
}

PrimitiveMesh Capsule() {
  PrimitiveMesh mesh;
  std::vector<ProfilePoint> profile;
  AddArc(profile, -0.5f, -kPi / 2, 0.0f, kCapBands);
  AddArc(profile, 0.5f, 0.0f, kPi / 2, kCapBands);  // the gap between the equators is the body
  Lathe(mesh, profile);
  return mesh;
}

PrimitiveMesh Cylinder() {
  PrimitiveMesh mesh;
  Lathe(mesh, {{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}});
  Cap(mesh, 0.5f, 1.0f, true);
  Cap(mesh, 0.5f, -1.0f, false);
  return mesh;
}

PrimitiveMesh Cone() {
  PrimitiveMesh mesh;
  const glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));  // perpendicular to the slope
  Lathe(mesh, {{0.5f, -0.5f, n.x, n.y}, {0.0f, 0.5f, n.x, n.y}});
  Cap(mesh, 0.5f, -0.5f, false);
  return mesh;
}

PrimitiveMesh Plane() {
  PrimitiveMesh mesh;
  Quad(mesh, glm::vec3(0.0f), glm::vec3(0, 0, 5.0f), glm::vec3(5.0f, 0, 0));
  return mesh;
}

}  // namespace

PrimitiveMesh BuildPrimitiveMesh(PrimitiveKind kind) {
  switch (kind) {
    case PrimitiveKind::Box:
      return Box();
    case PrimitiveKind::Sphere:
      return Sphere();
    case PrimitiveKind::Capsule:
      return Capsule();
    case PrimitiveKind::Cylinder:
      return Cylinder();
    case PrimitiveKind::Cone:
      return Cone();
    case PrimitiveKind::Plane:
      return Plane();
  }
  return {};
}

const char* PrimitiveKindName(PrimitiveKind kind) {
  switch (kind) {
    case PrimitiveKind::Box:
      return "Box";
    case PrimitiveKind::Sphere:
      return "Sphere";
    case PrimitiveKind::Capsule:
      return "Capsule";
    case PrimitiveKind::Cylinder:
      return "Cylinder";
    case PrimitiveKind::Cone:
      return "Cone";
    case PrimitiveKind::Plane:
      return "Plane";
  }
  return "?";
}

}  // namespace engine

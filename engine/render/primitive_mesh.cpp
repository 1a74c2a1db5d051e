#include "engine/render/primitive_mesh.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// How finely curves are cut: the drawn meshes, and the coarse stand-ins the shadow map takes
// (a shadow's outline on the floor needs far fewer steps than a lit surface).
struct Detail {
  int segments;     // around the Y axis, for the unit kinds
  int sphereBands;  // pole to pole
  int capBands;     // per capsule hemisphere
  int roundBand;    // grid steps across a rounded box's rounded rim
  int divide;       // a shaped lathe's or torus's own step count is divided by this
};
constexpr Detail kFine{16, 10, 4, 2, 1};
constexpr Detail kCoarse{8, 4, 1, 1, 3};
// Cuts for draws that cover few pixels, each within about half a pixel of the fine outline at
// the largest size it is drawn at (see kLodPixels in primitive_mesh.hpp).
constexpr Detail kLod[kLodLevels] = {kFine, {12, 8, 3, 2, 1}, {8, 6, 2, 1, 1}};
constexpr int kSegments = kFine.segments;

// One ring of a surface of revolution: radius and height, and the normal in the (r, y) plane.
struct ProfilePoint {
  float r, y, nr, ny;
};

std::uint16_t Index(const PrimitiveMesh& mesh) { return static_cast<std::uint16_t>(mesh.vertices.size()); }

// Rings are listed bottom to top. Triangles (k, j), (k+1, j), (k, j+1) wind outwards because the
// profile tangent crossed with the angular tangent points away from the axis.
void Lathe(PrimitiveMesh& mesh, const std::vector<ProfilePoint>& profile, int segments = kSegments) {
  const std::uint16_t base = Index(mesh);
  const int stride = segments + 1;  // the seam column is duplicated
  for (const ProfilePoint& p : profile) {
    for (int j = 0; j <= segments; ++j) {
      float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
      float c = std::cos(a), s = std::sin(a);
      mesh.vertices.push_back({{p.r * c, p.y, p.r * s}, glm::normalize(glm::vec3(p.nr * c, p.ny, p.nr * s))});
    }
  }
  for (size_t k = 0; k + 1 < profile.size(); ++k) {
    for (int j = 0; j < segments; ++j) {
      auto at = [&](size_t ring, int col) { return static_cast<std::uint16_t>(base + ring * stride + col); };
      if (profile[k].r > 0.0f)
        mesh.indices.insert(mesh.indices.end(), {at(k, j), at(k + 1, j), at(k, j + 1)});
      if (profile[k + 1].r > 0.0f)
        mesh.indices.insert(mesh.indices.end(), {at(k + 1, j), at(k + 1, j + 1), at(k, j + 1)});
    }
  }
}

void Cap(PrimitiveMesh& mesh, float radius, float y, bool up, int segments) {
  const std::uint16_t centre = Index(mesh);
  const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
  mesh.vertices.push_back({{0.0f, y, 0.0f}, n});
  for (int j = 0; j <= segments; ++j) {
    float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
    mesh.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, n});
  }
  for (int j = 0; j < segments; ++j) {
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

PrimitiveMesh Sphere(const Detail& detail) {
  PrimitiveMesh mesh;
  std::vector<ProfilePoint> profile;
  AddArc(profile, 0.0f, -kPi / 2, kPi / 2, detail.sphereBands);
  Lathe(mesh, profile, detail.segments);
  return mesh;
}

PrimitiveMesh Capsule(const Detail& detail) {
  PrimitiveMesh mesh;
  std::vector<ProfilePoint> profile;
  AddArc(profile, -0.5f, -kPi / 2, 0.0f, detail.capBands);
  AddArc(profile, 0.5f, 0.0f, kPi / 2, detail.capBands);  // the gap between the equators is the body
  Lathe(mesh, profile, detail.segments);
  return mesh;
}

PrimitiveMesh Cylinder(const Detail& detail) {
  PrimitiveMesh mesh;
  Lathe(mesh, {{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}}, detail.segments);
  Cap(mesh, 0.5f, 1.0f, true, detail.segments);
  Cap(mesh, 0.5f, -1.0f, false, detail.segments);
  return mesh;
}

PrimitiveMesh Cone(const Detail& detail) {
  PrimitiveMesh mesh;
  const glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));  // perpendicular to the slope
  Lathe(mesh, {{0.5f, -0.5f, n.x, n.y}, {0.0f, 0.5f, n.x, n.y}}, detail.segments);
  Cap(mesh, 0.5f, -0.5f, false, detail.segments);
  return mesh;
}

// Each face is a grid whose lines crowd into the rounded band at its rims; every grid point is
// pushed out from the inner box (the box shrunk by the radius) to the radius, so faces meet in
// shared rims without seams. A band step of tan(angle) keeps the arc's steps even.
PrimitiveMesh RoundedBox(glm::vec3 size, float radius, int band) {
  PrimitiveMesh mesh;
  const glm::vec3 half = 0.5f * glm::max(size, glm::vec3(1e-4f));
  const float r = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
  const glm::vec3 inner = half - r;
  const int kBand = std::max(band, 1);
  auto coordinates = [&](float h, float in) {
    std::vector<float> c;
    for (int k = kBand; k >= 0; --k) c.push_back(-in - r * std::tan(0.25f * kPi * k / kBand));
    for (int k = 0; k <= kBand; ++k) c.push_back(in + r * std::tan(0.25f * kPi * k / kBand));
    c.front() = -h;
    c.back() = h;
    c.erase(std::unique(c.begin(), c.end(), [](float a, float b) { return std::abs(a - b) < 1e-6f; }),
            c.end());
    return c;
  };
  const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // (normal axis, u axis, v axis) with cross(u, v) along the normal, for each sign.
  const int faces[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
  for (int f = 0; f < 6; ++f) {
    const int na = faces[f][0], ua = faces[f][1], va = faces[f][2];
    const float sign = f % 2 == 0 ? 1.0f : -1.0f;
    const glm::vec3 n = axes[na] * sign;
    const std::vector<float> cu = coordinates(half[ua], inner[ua]), cv = coordinates(half[va], inner[va]);
    const std::uint16_t base = Index(mesh);
    for (float u : cu)
      for (float v : cv) {
        const glm::vec3 p = n * half[na] + axes[ua] * u + axes[va] * v;
        const glm::vec3 core = glm::clamp(p, -inner, inner);
        const glm::vec3 out = p - core;
        const float length = glm::length(out);
        const glm::vec3 normal = length > 1e-6f ? out / length : n;
        mesh.vertices.push_back({core + normal * r, normal});
      }
    const int rows = static_cast<int>(cv.size());
    auto at = [&](int i, int j) { return static_cast<std::uint16_t>(base + i * rows + j); };
    for (int i = 0; i + 1 < static_cast<int>(cu.size()); ++i)
      for (int j = 0; j + 1 < rows; ++j)
        mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j),
                                                 at(i + 1, j + 1), at(i, j + 1)});
  }
  return mesh;
}

// A profile's points become rings; where two segments meet at less than about 40 degrees the
// ring is shared with an averaged normal, a sharper turn (a basin's rim) keeps a crease.
PrimitiveMesh LatheOf(const std::vector<glm::vec2>& points, int segments) {
  PrimitiveMesh mesh;
  std::vector<glm::vec2> pts;
  for (glm::vec2 p : points) {
    p.x = std::max(p.x, 0.0f);
    if (pts.empty() || glm::distance(pts.back(), p) > 1e-5f) pts.push_back(p);
  }
  if (pts.size() < 2) return mesh;
  std::vector<glm::vec2> normals;  // per segment, in the (r, y) plane
  for (size_t k = 0; k + 1 < pts.size(); ++k) {
    const glm::vec2 d = glm::normalize(pts[k + 1] - pts[k]);
    normals.push_back({d.y, -d.x});
  }
  const float smooth = std::cos(40.0f * kPi / 180.0f);
  std::vector<ProfilePoint> rings;
  for (size_t k = 0; k < normals.size(); ++k) {
    for (size_t end = 0; end < 2; ++end) {
      const size_t point = k + end;
      glm::vec2 n = normals[k];
      const size_t other = end == 0 ? k - 1 : k + 1;
      if (((end == 0 && k > 0) || (end == 1 && k + 1 < normals.size())) &&
          glm::dot(normals[other], normals[k]) > smooth)
        n = glm::normalize(normals[other] + normals[k]);
      rings.push_back({pts[point].x, pts[point].y, n.x, n.y});
    }
    Lathe(mesh, {rings[0], rings[1]}, segments);
    rings.clear();
  }
  return mesh;
}

// Seen from outside, (tube step, ring step) turns towards the surface normal.
PrimitiveMesh Torus(float tube, int segments, int sides) {
  PrimitiveMesh mesh;
  const float ring = 0.5f;
  const float r = std::clamp(tube, 1e-3f, ring);
  const std::uint16_t base = Index(mesh);
  for (int i = 0; i <= segments; ++i) {
    const float u = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const glm::vec3 centre(ring * std::cos(u), 0.0f, ring * std::sin(u));
    for (int j = 0; j <= sides; ++j) {
      const float v = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sides);
      const glm::vec3 n(std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u));
      mesh.vertices.push_back({centre + r * n, glm::normalize(n)});
    }
  }
  auto at = [&](int i, int j) { return static_cast<std::uint16_t>(base + i * (sides + 1) + j); };
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j)
      mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j), at(i, j + 1),
                                               at(i + 1, j + 1), at(i + 1, j)});
  return mesh;
}

PrimitiveMesh Plane() {
  PrimitiveMesh mesh;
  Quad(mesh, glm::vec3(0.0f), glm::vec3(0, 0, 5.0f), glm::vec3(5.0f, 0, 0));
  return mesh;
}

PrimitiveMesh Build(PrimitiveKind kind, const ShapeParams& params, const Detail& detail) {
  const int segments = std::max(std::clamp(params.segments, 3, 128) / detail.divide, 3);
  switch (kind) {
    case PrimitiveKind::Box:
      return Box();
    case PrimitiveKind::Sphere:
      return Sphere(detail);
    case PrimitiveKind::Capsule:
      return Capsule(detail);
    case PrimitiveKind::Cylinder:
      return Cylinder(detail);
    case PrimitiveKind::Cone:
      return Cone(detail);
    case PrimitiveKind::Plane:
      return Plane();
    case PrimitiveKind::RoundedBox:
      return RoundedBox(params.size, params.radius, detail.roundBand);
    case PrimitiveKind::Lathe:
      // Without a profile: a closed unit cylinder (diameter 1, height 1).
      return params.profile.empty() ? LatheOf({{0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.5f}}, segments)
                                    : LatheOf(params.profile, segments);
    case PrimitiveKind::Torus:
      return Torus(params.radius, segments, detail.divide > 1 ? 4 : std::max(8, segments / 2));
  }
  return {};
}

}  // namespace

PrimitiveMesh BuildPrimitiveMesh(PrimitiveKind kind) { return Build(kind, ShapeParams{}, kFine); }

PrimitiveMesh BuildPrimitiveMesh(PrimitiveKind kind, const ShapeParams& params) {
  return Build(kind, params, kFine);
}

bool HasLod(PrimitiveKind kind) {
  return kind == PrimitiveKind::Sphere || kind == PrimitiveKind::Capsule || kind == PrimitiveKind::Cylinder ||
         kind == PrimitiveKind::Cone;
}

PrimitiveMesh BuildLodMesh(PrimitiveKind kind, int level) {
  return Build(kind, ShapeParams{}, kLod[std::clamp(level, 0, kLodLevels - 1)]);
}

PrimitiveMesh BuildShadowMesh(PrimitiveKind kind, const ShapeParams& params) {
  return Build(kind, params, kCoarse);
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
    case PrimitiveKind::RoundedBox:
      return "RoundedBox";
    case PrimitiveKind::Lathe:
      return "Lathe";
    case PrimitiveKind::Torus:
      return "Torus";
  }
  return "?";
}

namespace {

struct ShapedEntry {
  PrimitiveKind kind;
  ShapeParams params;
  PrimitiveMesh mesh, shadow;
};

std::vector<ShapedEntry>& ShapedLibrary() {
  static std::vector<ShapedEntry> library;
  return library;
}

}  // namespace

int ShapedMeshId(PrimitiveKind kind, const ShapeParams& params) {
  std::vector<ShapedEntry>& library = ShapedLibrary();
  for (size_t i = 0; i < library.size(); ++i)
    if (library[i].kind == kind && library[i].params == params) return static_cast<int>(i);
  library.push_back({kind, params, BuildPrimitiveMesh(kind, params), BuildShadowMesh(kind, params)});
  return static_cast<int>(library.size()) - 1;
}

int ShapedMeshCount() { return static_cast<int>(ShapedLibrary().size()); }

const PrimitiveMesh& ShapedMesh(int id) { return ShapedLibrary().at(static_cast<size_t>(id)).mesh; }

const PrimitiveMesh& ShapedShadowMesh(int id) { return ShapedLibrary().at(static_cast<size_t>(id)).shadow; }

}  // namespace engine

#include "engine/render/primitive_mesh.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <glm/gtx/norm.hpp>

namespace {

using engine::PrimitiveKind;
using engine::ShapeParams;

struct ShapeCase {
  PrimitiveKind kind;
  glm::vec3 min, max;  // the documented unit size
};

// Every triangle has area, its winding agrees with its vertex normals, and normals are unit
// length. `outside` (when given) is a point the triangle must face away from.
void ExpectOutwardTriangles(const engine::PrimitiveMesh& mesh,
                            const std::function<glm::vec3(glm::vec3)>& inside = nullptr) {
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  ASSERT_FALSE(mesh.indices.empty());
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
    const auto& a = mesh.vertices[mesh.indices[i]];
    const auto& b = mesh.vertices[mesh.indices[i + 1]];
    const auto& c = mesh.vertices[mesh.indices[i + 2]];
    glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    ASSERT_GT(glm::length2(face), 1e-12f) << "degenerate triangle " << i / 3;
    EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
    if (inside) {
      glm::vec3 mid = (a.position + b.position + c.position) / 3.0f;
      EXPECT_GT(glm::dot(face, mid - inside(mid)), 0.0f) << "triangle " << i / 3 << " faces inwards";
    }
  }
  for (const auto& v : mesh.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
}

void Bounds(const engine::PrimitiveMesh& mesh, glm::vec3& lo, glm::vec3& hi) {
  lo = glm::vec3(1e9f);
  hi = glm::vec3(-1e9f);
  for (const auto& v : mesh.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
}

class PrimitiveMeshTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PrimitiveMeshTest, BoundsMatchTheDocumentedUnitSize) {
  const engine::PrimitiveMesh mesh = engine::BuildPrimitiveMesh(GetParam().kind);
  ASSERT_FALSE(mesh.vertices.empty());
  glm::vec3 lo, hi;
  Bounds(mesh, lo, hi);
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(lo[a], GetParam().min[a], 1e-4f) << "axis " << a;
    EXPECT_NEAR(hi[a], GetParam().max[a], 1e-4f) << "axis " << a;
  }
}

// Culling and lighting both rely on this: a triangle's winding and its vertex normals agree,
// and both point out of the shape.
TEST_P(PrimitiveMeshTest, TrianglesWindOutwardsWithUnitNormals) {
  const ShapeCase& c = GetParam();
  const glm::vec3 centre = 0.5f * (c.min + c.max);
  std::function<glm::vec3(glm::vec3)> inside = [centre](glm::vec3) { return centre; };
  if (c.kind == PrimitiveKind::Plane) inside = nullptr;
  // A torus's inner side faces its axis: "inside" is the tube's centre line.
  if (c.kind == PrimitiveKind::Torus)
    inside = [](glm::vec3 p) { return 0.5f * glm::normalize(glm::vec3(p.x, 0.0f, p.z)); };
  ExpectOutwardTriangles(engine::BuildPrimitiveMesh(c.kind), inside);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveMeshTest,
    ::testing::Values(ShapeCase{PrimitiveKind::Box, glm::vec3(-0.5f), glm::vec3(0.5f)},
                      ShapeCase{PrimitiveKind::Sphere, glm::vec3(-0.5f), glm::vec3(0.5f)},
                      ShapeCase{PrimitiveKind::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
                      ShapeCase{PrimitiveKind::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
                      ShapeCase{PrimitiveKind::Cone, glm::vec3(-0.5f), glm::vec3(0.5f)},
                      ShapeCase{PrimitiveKind::Plane, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}},
                      ShapeCase{PrimitiveKind::RoundedBox, glm::vec3(-0.5f), glm::vec3(0.5f)},
                      ShapeCase{PrimitiveKind::Lathe, glm::vec3(-0.5f), glm::vec3(0.5f)},
                      ShapeCase{PrimitiveKind::Torus, {-0.6f, -0.1f, -0.6f}, {0.6f, 0.1f, 0.6f}}),
    [](const auto& info) { return std::string(engine::PrimitiveKindName(info.param.kind)); });

// The outward check above leaves the plane out, so its direction is fixed here. As winding and
// normals must agree, its triangles face up as well.
TEST(PrimitiveMesh, PlaneFacesUp) {
  for (const auto& v : engine::BuildPrimitiveMesh(PrimitiveKind::Plane).vertices)
    EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
}

struct RoundedCase {
  const char* name;
  glm::vec3 size;
  float radius;
  float cornerGap;  // how far the mesh stays from the bounding box's corner, along its diagonal
};

// The box keeps its size whatever the radius; the corner is cut by the rounding (a radius
// beyond half the thinnest side is held there; none leaves the sharp corner).
TEST(RoundedBoxMesh, KeepsItsSizeAndRoundsItsCorners) {
  const RoundedCase cases[] = {
      {"thin slab", {2.0f, 0.5f, 1.0f}, 0.2f, 0.2f * (1.7320508f - 1.0f)},
      {"radius beyond the thinnest side", {1.0f, 0.2f, 1.0f}, 0.5f, 0.1f * (1.7320508f - 1.0f)},
      {"no radius", {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f},
  };
  for (const RoundedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeParams params;
    params.size = c.size;
    params.radius = c.radius;
    const engine::PrimitiveMesh mesh = engine::BuildPrimitiveMesh(PrimitiveKind::RoundedBox, params);
    glm::vec3 lo, hi;
    Bounds(mesh, lo, hi);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(hi[a], 0.5f * c.size[a], 1e-4f) << "axis " << a;
      EXPECT_NEAR(lo[a], -0.5f * c.size[a], 1e-4f) << "axis " << a;
    }
    const glm::vec3 corner = 0.5f * c.size;
    float nearest = 1e9f;
    for (const auto& v : mesh.vertices)
      nearest = std::min(nearest, glm::distance(glm::abs(v.position), corner));
    EXPECT_NEAR(nearest, c.cornerGap, 2e-3f);
    ExpectOutwardTriangles(mesh, [](glm::vec3) { return glm::vec3(0.0f); });
  }
}

// A basin: up the outside, over the rim, down the inside. Its inside faces the axis and up, the
// rim keeps its crease, and the mesh spans the profile's widest radius and its heights.
TEST(LatheMesh, TurnsAProfileWithItsCreases) {
  ShapeParams params;
  params.profile = {{0.0f, 0.0f}, {0.4f, 0.0f}, {0.5f, 0.3f}, {0.45f, 0.3f}, {0.35f, 0.1f}, {0.0f, 0.1f}};
  params.segments = 20;
  const engine::PrimitiveMesh mesh = engine::BuildPrimitiveMesh(PrimitiveKind::Lathe, params);
  glm::vec3 lo, hi;
  Bounds(mesh, lo, hi);
  EXPECT_NEAR(hi.x, 0.5f, 1e-4f);
  EXPECT_NEAR(lo.z, -0.5f, 0.02f);  // 20 steps round come within a cosine's reach of it
  EXPECT_NEAR(lo.y, 0.0f, 1e-4f);
  EXPECT_NEAR(hi.y, 0.3f, 1e-4f);
  ExpectOutwardTriangles(mesh);
  bool innerFloorFacesUp = false, rimFacesUp = false, innerWallFacesAxis = false;
  for (const auto& v : mesh.vertices) {
    const float r = glm::length(glm::vec2(v.position.x, v.position.z));
    const glm::vec3 out = r > 1e-4f ? glm::vec3(v.position.x, 0, v.position.z) / r : glm::vec3(0);
    if (std::abs(v.position.y - 0.1f) < 1e-4f && r < 0.2f) innerFloorFacesUp |= v.normal.y > 0.99f;
    if (std::abs(v.position.y - 0.3f) < 1e-4f && r > 0.449f) rimFacesUp |= v.normal.y > 0.99f;
    if (v.position.y > 0.09f && r > 0.34f && r < 0.46f) innerWallFacesAxis |= glm::dot(v.normal, out) < -0.8f;
  }
  EXPECT_TRUE(innerFloorFacesUp);
  EXPECT_TRUE(rimFacesUp) << "the rim's flat top keeps its own normal at the crease";
  EXPECT_TRUE(innerWallFacesAxis);
  // Fewer than two distinct points turn into nothing rather than into stray triangles.
  params.profile = {{0.3f, 0.0f}, {0.3f, 0.0f}};
  EXPECT_TRUE(engine::BuildPrimitiveMesh(PrimitiveKind::Lathe, params).indices.empty());
}

TEST(ShapedMeshes, OneMeshPerDesign) {
  ShapeParams a;
  a.profile = {{0.0f, 0.0f}, {0.2f, 0.0f}, {0.1f, 0.5f}, {0.0f, 0.5f}};
  ShapeParams b = a;
  b.profile[2].x = 0.15f;
  const int first = engine::ShapedMeshId(PrimitiveKind::Lathe, a);
  EXPECT_EQ(engine::ShapedMeshId(PrimitiveKind::Lathe, a), first);
  const int other = engine::ShapedMeshId(PrimitiveKind::Lathe, b);
  EXPECT_NE(other, first);
  EXPECT_NE(engine::ShapedMeshId(PrimitiveKind::Torus, a), first) << "the kind is part of the design";
  EXPECT_EQ(engine::ShapedMesh(first).indices, engine::BuildPrimitiveMesh(PrimitiveKind::Lathe, a).indices);
  EXPECT_GE(engine::ShapedMeshCount(), 3);
}

}  // namespace

/*
 * Builds the mesh of a primitive kind and checks its geometry on the CPU. The parameterised tests
 * run once for each ShapeCase in the list near the end, which pairs a kind with the box it must
 * fill exactly. A new kind is covered only after it is added to that list.
 */
#include "engine/render/primitive_mesh.hpp"

#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

namespace {

using engine::PrimitiveKind;

struct ShapeCase {
  PrimitiveKind kind;
  glm::vec3 min, max;  // the documented unit size
};

class PrimitiveMeshTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PrimitiveMeshTest, BoundsMatchTheDocumentedUnitSize) {
  const engine::PrimitiveMesh mesh = engine::BuildPrimitiveMesh(GetParam().kind);
  ASSERT_FALSE(mesh.vertices.empty());
  // The limits start inside out, so the first vertex replaces both.
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const auto& v : mesh.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(lo[a], GetParam().min[a], 1e-4f) << "axis " << a;
    EXPECT_NEAR(hi[a], GetParam().max[a], 1e-4f) << "axis " << a;
  }
}

// Culling and lighting both rely on this: a triangle's winding and its vertex normals agree,
// and both point out of the shape.
TEST_P(PrimitiveMeshTest, TrianglesWindOutwardsWithUnitNormals) {
  const engine::PrimitiveMesh mesh = engine::BuildPrimitiveMesh(GetParam().kind);
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  // The shapes are convex and centred in their boxes, so an outward triangle faces away from this
  // point.
  const glm::vec3 centre = 0.5f * (GetParam().min + GetParam().max);
  int checked = 0;
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
    const auto& a = mesh.vertices[mesh.indices[i]];
    const auto& b = mesh.vertices[mesh.indices[i + 1]];
    const auto& c = mesh.vertices[mesh.indices[i + 2]];
    // The cross product points to the side from which a, b, c run counter-clockwise, and its
    // length is twice the triangle's area. A triangle with two equal corners gives zero and fails
    // the next check.
    glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    ASSERT_GT(glm::length2(face), 1e-12f) << "degenerate triangle " << i / 3;
    // Only the sign of the dot product matters, so the sum needs no normalising.
    glm::vec3 normal = a.normal + b.normal + c.normal;
    EXPECT_GT(glm::dot(face, normal), 0.0f) << "triangle " << i / 3;
    // The plane is flat and contains its own centre, so mid - centre lies in the surface and the
    // dot product would be zero.
    if (GetParam().kind != PrimitiveKind::Plane) {
      glm::vec3 mid = (a.position + b.position + c.position) / 3.0f;
      EXPECT_GT(glm::dot(face, mid - centre), 0.0f) << "triangle " << i / 3 << " faces inwards";
    }
    ++checked;
  }
  // Without this, a mesh with no indices would pass, since the loop would never run.
  EXPECT_GT(checked, 0);
  for (const auto& v : mesh.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
}

// The last argument names each test after its shape. gtest needs these names to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveMeshTest,
    ::testing::Values(ShapeCase{PrimitiveKind::Box, glm::vec3(-0.5f), glm::vec3(0.5f)},
                      ShapeCase{PrimitiveKind::Sphere, glm::vec3(-0.5f), glm::vec3(0.5f)},
                      ShapeCase{PrimitiveKind::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
                      ShapeCase{PrimitiveKind::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
                      ShapeCase{PrimitiveKind::Cone, glm::vec3(-0.5f), glm::vec3(0.5f)},
                      ShapeCase{PrimitiveKind::Plane, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}}),
    [](const auto& info) { return std::string(engine::PrimitiveKindName(info.param.kind)); });

// The outward check above leaves the plane out, so its direction is fixed here. As winding and
// normals must agree, its triangles face up as well.
TEST(PrimitiveMesh, PlaneFacesUp) {
  for (const auto& v : engine::BuildPrimitiveMesh(PrimitiveKind::Plane).vertices)
    EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
}

}  // namespace

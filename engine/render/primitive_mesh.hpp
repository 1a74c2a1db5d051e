#pragma once
// The built-in shapes every scene object is drawn with, generated in code.
//
// Unit sizes, all centred on the origin, Y up:
//   Box       1 x 1 x 1
//   Sphere    diameter 1
//   Capsule   height 2 along Y (hemisphere tips at y = +-1), diameter 1
//   Cylinder  height 2 along Y, diameter 1, flat caps
//   Cone      height 1 along Y (base at y = -0.5, tip at y = +0.5), base diameter 1
//   Plane     10 x 10 on XZ, facing +Y, one-sided
// Scale them with the model matrix. Every triangle (a, b, c) has cross(b - a, c - a) pointing
// out of the shape, the same way as its vertex normals.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class PrimitiveKind : std::uint8_t { Box, Sphere, Capsule, Cylinder, Cone, Plane };
inline constexpr int kPrimitiveKindCount = 6;

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
};

struct PrimitiveMesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // triangle list
};

PrimitiveMesh BuildPrimitiveMesh(PrimitiveKind kind);
const char* PrimitiveKindName(PrimitiveKind kind);

}  // namespace engine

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
//   RoundedBox  `size` (default 1 x 1 x 1) with edges and corners rounded by `radius`
//   Lathe     the (radius, height) `profile` turned about Y; listed bottom to top along the
//             outside, so the surface faces away from the axis as the profile climbs
//   Torus     a ring on XZ whose tube centre runs at radius 0.5, tube radius `radius`
// The last three take ShapeParams, so their meshes are made per design (ShapedMeshId) rather
// than scaled from one unit mesh; with default parameters they are unit-sized like the rest.
// Scale them with the model matrix. Every triangle (a, b, c) has cross(b - a, c - a) pointing
// out of the shape, the same way as its vertex normals.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class PrimitiveKind : std::uint8_t {
  Box,
  Sphere,
  Capsule,
  Cylinder,
  Cone,
  Plane,
  RoundedBox,
  Lathe,
  Torus
};
inline constexpr int kPrimitiveKindCount = 9;

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
};

struct PrimitiveMesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // triangle list
};

// The parameters of the shaped kinds; the plain kinds ignore them.
struct ShapeParams {
  glm::vec3 size{1.0f};  // RoundedBox: full extent
  float radius = 0.1f;   // RoundedBox: corner radius (clamped to half the smallest side); Torus: tube
  std::vector<glm::vec2> profile;  // Lathe: (radius, height) points; empty takes a unit cylinder
  int segments = 16;               // Lathe and Torus: steps around the axis (3..128)
  bool operator==(const ShapeParams&) const = default;
};

PrimitiveMesh BuildPrimitiveMesh(PrimitiveKind kind);
PrimitiveMesh BuildPrimitiveMesh(PrimitiveKind kind, const ShapeParams& params);
// The same shape cut into far fewer steps round (its outline within a few percent), for the
// sun's shadow map, where a silhouette on the floor is all that shows.
PrimitiveMesh BuildShadowMesh(PrimitiveKind kind, const ShapeParams& params);
// The round unit kinds (sphere, capsule, cylinder, cone) cut more coarsely for a draw that
// covers few pixels: level 0 is BuildPrimitiveMesh's, level 1 serves a round radius under
// kLodPixels[0] pixels on screen, level 2 one under kLodPixels[1]. Each stays within about half
// a pixel of the fine outline there, and costs a software rasteriser a third or less of the
// triangles (and, multisampled, of the edge pixels it shades per sample). Box and Plane have
// one cut only.
inline constexpr int kLodLevels = 3;
inline constexpr float kLodPixels[kLodLevels - 1] = {16.0f, 8.0f};
PrimitiveMesh BuildLodMesh(PrimitiveKind kind, int level);
bool HasLod(PrimitiveKind kind);
const char* PrimitiveKindName(PrimitiveKind kind);

// Shaped meshes made once per distinct design and kept for the process's life (a handful per
// asset), so a frame names one by id and the renderer uploads each once. Ids count up from 0 in
// the order designs are first seen. Main thread only.
int ShapedMeshId(PrimitiveKind kind, const ShapeParams& params);
int ShapedMeshCount();
const PrimitiveMesh& ShapedMesh(int id);
const PrimitiveMesh& ShapedShadowMesh(int id);

}  // namespace engine

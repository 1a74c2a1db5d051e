#pragma once
// Everything the renderer draws in one frame, as plain data. The scene side fills it each frame
// from the live camera, the lights, the mesh renderers, the particle systems and the UI; the
// renderer keeps no scene state of its own between frames.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/camera_view.hpp"
#include "engine/render/primitive_mesh.hpp"
#include "engine/render/ui_command.hpp"

namespace engine {

// One sun plus a soft fill. The defaults keep a surface facing up near its own colour and the
// side facing away at about 60 % of it: low contrast, so pastel colours stay pastel.
struct Light {
  glm::vec3 direction{0.35f, -1.0f, 0.45f};  // the way the light travels (need not be unit length)
  glm::vec3 color{1.0f, 0.97f, 0.92f};
  float intensity = 0.42f;
  glm::vec3 ambient{0.64f, 0.62f, 0.68f};  // brighter from the sky, darker from the ground
  // The sun's shadow map: what stands between a surface and the sun takes `shadowStrength` of
  // the sun's light away there (0 none, 1 all), with softened edges.
  bool shadows = true;
  float shadowStrength = 0.85f;
};

struct MeshDraw {
  PrimitiveKind kind = PrimitiveKind::Box;
  glm::mat4 model{1.0f};   // scale, rotation, translation of the unit primitive
  glm::vec4 color{1.0f};   // alpha < 1 draws it translucent, after the opaque meshes
  int mesh = -1;           // a shaped mesh's id (ShapedMeshId) drawn instead of `kind`'s unit mesh
  float tiles = 0.0f;      // > 0: square tiles of this size (world units) with grout lines
  bool castShadow = true;  // opaque meshes only; translucent ones never cast
};

// A soft dark disc lying on the ground under a character, at the given world point.
struct ShadowBlob {
  glm::vec3 position{0.0f};
  float radius = 0.5f;
  float opacity = 0.4f;
};

// A camera-facing round particle.
struct Billboard {
  glm::vec3 position{0.0f};
  float size = 0.2f;  // world units, diameter
  glm::vec4 color{1.0f};
};

// Darkens the screen's edges towards `color`; intensity 0 turns it off.
struct Vignette {
  float intensity = 0.0f;   // 0..1
  float smoothness = 0.5f;  // 0..1, larger is a softer, wider falloff
  glm::vec3 color{0.0f};
};

// A flat arrow lying on the ground from one point to another (heights are taken from `from`).
struct GuideArrow {
  glm::vec3 from{0.0f};
  glm::vec3 to{0.0f, 0.0f, 1.0f};
  glm::vec4 color{1.0f, 0.85f, 0.3f, 0.9f};
  float width = 0.35f;  // shaft width in world units; the head is about 2.5 times wider
};

struct RenderFrame {
  CameraView camera;
  Light light;
  glm::vec4 clearColor{0.96f, 0.9f, 0.9f, 1.0f};
  std::vector<MeshDraw> meshes;
  std::vector<ShadowBlob> blobs;
  std::vector<Billboard> particles;
  std::optional<GuideArrow> guideArrow;
  Vignette vignette;
  std::vector<UiCommand> ui;
};

}  // namespace engine

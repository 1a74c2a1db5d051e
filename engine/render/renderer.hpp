#pragma once
// The renderer: draws one RenderFrame (primitives, blob shadows, guide arrow, particles,
// vignette, UI) into the window's back buffer with OpenGL 3.3 core or OpenGL ES 3.
//
// Guarantees: Render draws exactly what the frame lists, in a fixed order: the sun's shadow
// map, opaque meshes, blob shadows, translucent meshes, the guide arrow, particles (far to near), the
// vignette, the UI commands in list order, then any Dear ImGui windows the caller made after BeginUi. It
// keeps no scene state between frames, so the same frame gives the same picture. Create fails with one line
// (a shader that does not compile, say) rather than drawing garbage later.
//
// Assumes: the window's context is current and outlives the renderer; the caller reads pixels
// (Window::ReadPixels) before Window::Swap. Mesh draws come from the unit primitives of
// primitive_mesh.hpp scaled by their model matrices.
//
// Algorithm: meshes whose bounding sphere lies wholly outside the view are skipped; the rest
// are bucketed by mesh (the unit kinds, then the shaped meshes, uploaded the first frame each
// appears), by whether they cast into the shadow map, by mirroring (a negative-determinant model flips the
// winding, so those draw with the other front face) and by translucency; all instance data of a frame goes up
// in one buffer and each bucket is one instanced draw. A round unit kind that covers few pixels takes a
// coarser cut of its mesh (BuildLodMesh), and opaque instances go near to far, their buckets ordered by how
// far they reach, so the depth test turns away hidden pixels before they are shaded; the picture is the same
// in any order (translucent ones keep the frame's). The shadow map is a depth-only pass of the casting
// buckets from the sun, fitted to the ground the camera sees; the scene then draws into a multisampled target
// that is resolved into the window's buffer before the vignette and the UI (which Dear ImGui smooths itself).
// Shadows and particles are instanced quads; the arrow is a handful of triangles built on the CPU. The UI
// goes through Dear ImGui's background draw list so debug windows stay on top.
//
// Data: one vertex and index buffer per unit kind made at start-up and per shaped mesh when
// first drawn, the shadow map and the multisampled target when first needed, plus streaming
// instance buffers reused every frame. Shader bodies live in shader_sources.cpp.
#include <memory>
#include <string>

#include "engine/platform/window.hpp"
#include "engine/render/render_frame.hpp"

namespace engine {

struct RenderStats {
  int drawCalls = 0;      // 3D draws (the shadow map's among them), not counting the UI
  int shadowDraws = 0;    // of which into the sun's shadow map
  int meshInstances = 0;  // mesh draws seen by the camera
  int culled = 0;         // mesh draws wholly outside the view (still cast into the shadow map)
  int triangles = 0;
  int uiCommands = 0;
};

struct RendererOptions {
  // Samples per pixel of the target the scene is drawn into (1 or 0: none). Fewer when the
  // driver allows fewer; none when the window is multisampled itself.
  int msaaSamples = 4;
  int shadowMapSize = 2048;  // texels on a side of the sun's depth map; 0 turns shadows off
};

class Renderer {
 public:
  static std::unique_ptr<Renderer> Create(Window& window, std::string* error);
  static std::unique_ptr<Renderer> Create(Window& window, const RendererOptions& options, std::string* error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Opens this frame's Dear ImGui frame early, so the caller can build debug panels with ImGui::
  // calls before Render; Render closes it. Without BeginUi, Render opens and closes its own.
  void BeginUi(int width, int height);
  void Render(const RenderFrame& frame, int width, int height);
  // Blocks until the GPU has finished the frame (benchmarks; a software rasteriser draws late).
  void Finish();

  const RenderStats& stats() const;
  bool isGles() const;
  int multisampling() const;  // samples per pixel of the last frame's scene target, 0 for none
  // Takes effect from the next frame (benchmarks compare settings on one window).
  void SetOptions(const RendererOptions& options);

 private:
  struct Impl;
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

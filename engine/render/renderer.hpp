#pragma once
// The renderer: draws one RenderFrame (primitives, blob shadows, guide arrow, particles,
// vignette, UI) into the window's back buffer with OpenGL 3.3 core or OpenGL ES 3.
//
// Guarantees: Render draws exactly what the frame lists, in a fixed order: opaque meshes, blob
// shadows, translucent meshes, the guide arrow, particles (far to near), the vignette, the UI
// commands in list order, then any Dear ImGui windows the caller made after BeginUi. It keeps no
// scene state between frames, so the same frame gives the same picture. Create fails with one
// line (a shader that does not compile, say) rather than drawing garbage later.
//
// Assumes: the window's context is current and outlives the renderer; the caller reads pixels
// (Window::ReadPixels) before Window::Swap. Mesh draws come from the unit primitives of
// primitive_mesh.hpp scaled by their model matrices.
//
// Algorithm: meshes whose bounding sphere lies wholly outside the view are skipped; the rest
// are bucketed by primitive kind, by mirroring (a negative-determinant model flips the winding,
// so those draw with the other front face) and by translucency; all instance data of a frame
// goes up in one buffer and each bucket is one instanced draw. Shadows and particles are
// instanced quads; the arrow is a handful of triangles built on the CPU. The UI goes through
// Dear ImGui's background draw list so debug windows stay on top.
//
// Data: one vertex and index buffer per primitive kind made at start-up, plus streaming
// instance buffers reused every frame. Shader bodies live in shader_sources.cpp.
#include <memory>
#include <string>

#include "engine/platform/window.hpp"
#include "engine/render/render_frame.hpp"

namespace engine {

struct RenderStats {
  int drawCalls = 0;      // 3D draws, not counting the UI
  int meshInstances = 0;  // mesh draws sent to the GPU
  int culled = 0;         // mesh draws skipped as wholly outside the view
  int triangles = 0;
  int uiCommands = 0;
};

class Renderer {
 public:
  static std::unique_ptr<Renderer> Create(Window& window, std::string* error);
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

 private:
  struct Impl;
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

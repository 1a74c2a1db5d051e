#pragma once
// GLSL sources of the renderer's programs, written once for both OpenGL 3.3 core and OpenGL ES 3:
// the bodies carry no #version line and stay inside the common subset (in/out, explicit
// attribute and output locations, precision qualifiers, no texture2D or gl_FragColor, no
// integer or geometry features beyond GLSL ES 3.00). The dialect line goes on at run time.
#include <string>
#include <vector>

namespace engine {

struct ShaderSource {
  const char* name;
  const char* vertex;
  const char* fragment;
};

// Every program the renderer builds, in a fixed order (mesh, blob, particle, flat, vignette, shadow).
const std::vector<ShaderSource>& RendererShaderSources();
// `body` with the dialect header for desktop core or ES in front of it.
std::string WithDialect(const char* body, bool gles);

}  // namespace engine

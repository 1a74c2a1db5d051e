#pragma once
// OpenGL for the window and the renderer. On the desktop libepoxy loads it; in a browser it is
// WebGL 2, which emscripten offers as OpenGL ES 3.0 with its own header and no loader. The
// renderer keeps to calls that both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// OpenGL ES has only the float version.
inline void glClearDepth(double depth) { glClearDepthf(static_cast<float>(depth)); }
#else
#include <epoxy/gl.h>
#endif

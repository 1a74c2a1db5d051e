#pragma once
// OpenGL for the window and the renderer. On the desktop libepoxy loads it; in a browser it is
// WebGL 2, which emscripten offers as OpenGL ES 3.0 with its own header and no loader. The
// renderer keeps to calls that both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// OpenGL ES has only the float version.
inline void glClearDepth(double depth) { glClearDepthf(static_cast<float>(depth)); }
// Desktop-only names the renderer spells out in its desktop branches (never used in a page).
#ifndef GL_BACK_LEFT
#define GL_BACK_LEFT 0x0402
#endif
#else
#include <epoxy/gl.h>
#endif

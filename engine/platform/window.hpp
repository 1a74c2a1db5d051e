#pragma once
// The platform window: one SDL2 window with an OpenGL context, and the input it collects.
//
// Guarantees: Open either returns a window whose OpenGL 3.3 core (or, failing that, OpenGL ES 3)
// context is current on the calling thread, with vsync off, or returns null with a one-line
// reason (no display, no OpenGL). A hidden window still renders: with no DISPLAY set, SDL's
// offscreen driver draws through EGL, so tests, benchmarks and screenshots need no screen.
// PollEvents reports every event that arrived since the previous poll, so nothing is lost
// between frames, and keeps held keys and the pointer consistent across polls.
//
// Assumes: one window per process, used from the thread that opened it. The window also owns
// the Dear ImGui context and its SDL2 side (events, frame start); the renderer owns its OpenGL
// side, so destroy the renderer before the window.
//
// Algorithm: PollEvents drains SDL's queue once per frame. Key events become SDL key names;
// mouse button 0 and the first finger both drive one primary pointer (mouse events that SDL
// synthesises from touches are skipped so a tap counts once); window focus and app
// background/foreground events are folded into one focus state and reported on change only.
// The first game controller that appears is opened; its left stick is read at the end of the
// poll and a radial deadzone is removed (rescaled so the stick still reaches 1).
//
// Data: the SDL handles live behind a private Impl so no SDL or GL type leaks into engine
// headers; held keys are a short vector of names (a handful at a time, so a scan beats a set).
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/platform/pixel_image.hpp"
#include "engine/platform/platform_events.hpp"

namespace engine {

enum class GlApi {
  Auto,         // OpenGL 3.3 core, then OpenGL ES 3 if the core context cannot be made
  DesktopCore,  // OpenGL 3.3 core only
  Gles,         // OpenGL ES 3 only (what a phone port gets)
};

struct WindowDesc {
  std::string title;
  int width = 1280;
  int height = 720;
  bool visible = true;  // false: a hidden window, for offscreen rendering and screenshots
  bool resizable = true;
  GlApi api = GlApi::Auto;
  int msaaSamples = 0;          // 0: off; when the samples are refused the window opens without
  float stickDeadzone = 0.15f;  // radial, in stick units
};

// The reason Open gives when a visible window could only be drawn offscreen (no display).
inline constexpr const char* kNoDisplay = "no display to open a window on";

// Starts loading the OpenGL driver's libraries on a thread of their own, so that the first window
// finds them in memory: Mesa's software driver and the LLVM it compiles shaders with take tens
// of milliseconds to load, which the game's own start-up work can overlap. Optional, idempotent
// and harmless where the libraries are elsewhere or absent (the window then loads them itself).
void PreloadGraphicsDriver();

class Window {
 public:
  // A visible window needs a real display: on SDL's offscreen or dummy driver it fails with
  // kNoDisplay. A hidden one renders anywhere.
  static std::unique_ptr<Window> Open(const WindowDesc& desc, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Clears `events` and fills it with what happened since the last poll.
  void PollEvents(PlatformEvents& events);
  void Swap();
  glm::ivec2 size() const;  // drawable size in pixels
  // The back buffer as drawn so far (call before Swap), top row first, alpha forced to 255.
  PixelImage ReadPixels() const;

  // Rumbles the open gamepad; false when there is none or it cannot rumble.
  bool Rumble(int milliseconds, float strength);
  bool hasGamepad() const;

  bool isGles() const;
  std::string GlDescription() const;  // version and renderer strings, for logs
  // The context is drawn by the CPU (Mesa's llvmpipe or softpipe, SwiftShader), not a GPU.
  bool isSoftwareRasterizer() const;
  // A modal error box over the window; returns when the player dismisses it.
  void ShowError(const std::string& title, const std::string& message);
  // Starts the platform half of a Dear ImGui frame; the renderer calls it.
  void BeginUiFrame();

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

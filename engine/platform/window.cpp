#include "engine/platform/window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "engine/platform/gl.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

namespace engine {

namespace {
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;

// Rescales what is left beyond the deadzone to start at 0, so the stick does not jump at its edge:
// with 0.15, a length of 0.575 gives 0.425 / 0.85 = 0.5. The deadzone must stay below 1 or the
// division fails; Open clamps it to 0.95.
float ApplyDeadzone(float length, float deadzone) {
  if (length <= deadzone) return 0.0f;
  return std::min(1.0f, (length - deadzone) / (1.0f - deadzone));
}

float AxisValue(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  // SDL's axis runs from -32768 to 32767, so full negative would land just below -1 without the
  // clamp.
  return std::clamp(SDL_GameControllerGetAxis(pad, axis) / 32767.0f, -1.0f, 1.0f);
}

// Keeps the lists free of duplicates: a key tapped twice within one poll is listed once.
void AddUnique(std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

void Remove(std::vector<std::string>& names, const std::string& name) {
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SDL_GameController* gamepad = nullptr;
  // SDL's instance id of the open pad, which is not the device index used to open it.
  SDL_JoystickID gamepadId = -1;
  ImGuiContext* ui = nullptr;
  bool gles = false;
  bool hasFocus = true;
  float deadzone = 0.15f;
  std::vector<std::string> held;
  PointerState pointer;
  bool fingerActive = false;
  SDL_FingerID finger = 0;

  // Also runs when Open fails halfway, hence the null checks. The order matters: ImGui's backend
  // goes before the window it was set up with, the GL context before its window, and the
  // subsystems last, matching the one SDL_InitSubSystem in Open.
  ~Impl() {
    if (ui) {
      // The backend's shutdown works on the current context, which may be another one by now.
      ImGui::SetCurrentContext(ui);
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext(ui);
    }
    if (gamepad) SDL_GameControllerClose(gamepad);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(kSubsystems);
  }

  // --- polling stages ----------------------------------------------------------------------
  // Presses and releases are edges of one poll; what is held carries over.
  void BeginPoll(PlatformEvents& events) {
    events = PlatformEvents{};
    pointer.pressed = false;
    pointer.released = false;
  }

  // The window size serves finger events only, whose positions arrive as fractions of the window.
  void Take(const SDL_Event& e, glm::vec2 windowSize, PlatformEvents& events) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        events.quitRequested = true;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        SetFocus(false, events);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        SetFocus(true, events);
        break;
      case SDL_WINDOWEVENT:
        TakeWindowEvent(e.window, events);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        TakeKey(e.key, events);
        break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        TakeMouse(e);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        TakeFinger(e.tfinger, windowSize);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        OpenGamepad(e.cdevice.which, events);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        CloseGamepad(e.cdevice.which, events);
        break;
      default:
        break;
    }
  }

  // The stick keeps BeginPoll's zero when no pad is open. ImGui works out its two capture flags in
  // NewFrame, so they reflect its last frame and not the events just taken.
  void Report(PlatformEvents& events) const {
    events.hasFocus = hasFocus;
    events.keysHeld = held;
    events.pointer = pointer;
    events.gamepadConnected = gamepad != nullptr;
    if (gamepad) events.stick = Stick();
    if (ui) {
      const ImGuiIO& io = ImGui::GetIO();
      events.uiWantsPointer = io.WantCaptureMouse;
      events.uiWantsKeyboard = io.WantCaptureKeyboard;
    }
  }

 private:
  void SetFocus(bool focus, PlatformEvents& events) {
    // Going to the background can raise both a window and an app event; only a real change is
    // recorded, so focusChanges alternates. Focus starts as true, so a first gain is not reported.
    if (focus == hasFocus) return;
    hasFocus = focus;
    events.focusChanges.push_back(focus);
  }

  void TakeWindowEvent(const SDL_WindowEvent& w, PlatformEvents& events) {
    switch (w.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
        SetFocus(false, events);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        SetFocus(true, events);
        break;
      case SDL_WINDOWEVENT_CLOSE:
        events.quitRequested = true;
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        events.resized = true;
        break;
      default:
        break;
    }
  }

  void TakeKey(const SDL_KeyboardEvent& k, PlatformEvents& events) {
    const bool down = k.type == SDL_KEYDOWN;
    if (down && k.repeat) return;
    std::string name = SDL_GetKeyName(k.keysym.sym);
    // SDL gives an empty name for keys it cannot name; they would all look like one key.
    if (name.empty()) return;
    if (down) {
      AddUnique(events.keysDown, name);
      AddUnique(held, name);
    } else {
      // A tap inside one poll ends up in both keysDown and keysUp but not in keysHeld.
      AddUnique(events.keysUp, name);
      Remove(held, name);
    }
  }

  // The mouse's own events only: SDL repeats every touch as a mouse event too.
  void TakeMouse(const SDL_Event& e) {
    if (e.type == SDL_MOUSEMOTION) {
      // While a finger is the pointer, mouse motion must not pull the position away from it.
      if (e.motion.which != SDL_TOUCH_MOUSEID && !fingerActive)
        pointer.position = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
      return;
    }
    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
    const glm::vec2 at(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    if (e.type == SDL_MOUSEBUTTONDOWN)
      PointerDown(at);
    else
      PointerUp(at);
  }

  // The first finger down is the pointer until it lifts; other fingers are ignored.
  void TakeFinger(const SDL_TouchFingerEvent& f, glm::vec2 windowSize) {
    // Touch positions run from 0 to 1: x = 0.5 in a window 1280 wide becomes 640, the unit of the
    // mouse events.
    const glm::vec2 at(f.x * windowSize.x, f.y * windowSize.y);
    if (f.type == SDL_FINGERDOWN) {
      if (fingerActive) return;
      fingerActive = true;
      finger = f.fingerId;
      PointerDown(at);
      return;
    }
    if (!fingerActive || f.fingerId != finger) return;
    if (f.type == SDL_FINGERMOTION) {
      pointer.position = at;
    } else {
      // The next finger to go down becomes the pointer. One that is already resting on the screen
      // does not take over, since only a down event claims it.
      fingerActive = false;
      PointerUp(at);
    }
  }

  void PointerDown(glm::vec2 at) {
    pointer.position = at;
    pointer.down = true;
    // PointerUp leaves this set, so a press and release in one poll are both seen.
    pointer.pressed = true;
  }

  void PointerUp(glm::vec2 at) {
    pointer.position = at;
    pointer.down = false;
    pointer.released = true;
  }

  void OpenGamepad(int deviceIndex, PlatformEvents& events) {
    // The first pad opened stays in use; later ones are ignored until it is removed.
    if (gamepad || !SDL_IsGameController(deviceIndex)) return;
    gamepad = SDL_GameControllerOpen(deviceIndex);
    if (!gamepad) return;
    // Removal events carry the instance id while added events carry a device index, so the id is
    // kept for CloseGamepad to compare.
    gamepadId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gamepad));
    events.gamepadOpened = true;
  }

  // Losing the pad in use falls back to any other one still plugged in.
  void CloseGamepad(SDL_JoystickID which, PlatformEvents& events) {
    if (!gamepad || which != gamepadId) return;
    SDL_GameControllerClose(gamepad);
    // Must be null before the loop below, because OpenGamepad returns at once while a pad is set.
    // When another pad is found, the same poll reports both gamepadClosed and gamepadOpened.
    gamepad = nullptr;
    gamepadId = -1;
    events.gamepadClosed = true;
    for (int i = 0; i < SDL_NumJoysticks() && !gamepad; ++i) OpenGamepad(i, events);
  }

  glm::vec2 Stick() const {
    // SDL's Y axis grows downwards; the game's stick points up for forward.
    const glm::vec2 raw(AxisValue(gamepad, SDL_CONTROLLER_AXIS_LEFTX),
                        -AxisValue(gamepad, SDL_CONTROLLER_AXIS_LEFTY));
    // The deadzone applies to the length and not to each axis, so the direction is kept and
    // diagonals do not snap to an axis. The zero test avoids dividing by zero for a stick at rest.
    const float length = glm::length(raw);
    return length > 0.0f ? raw / length * ApplyDeadzone(length, deadzone) : glm::vec2(0.0f);
  }
};

void PreloadGraphicsDriver() {
#if !defined(__EMSCRIPTEN__) && !defined(__SANITIZE_ADDRESS__)
  static std::once_flag once;
  std::call_once(once, [] {
    std::thread([] {
      // The dispatch library SDL opens, then Mesa's GLX and the driver it would open beside it.
      // Handles stay open for the process: the window opens the same libraries moments later.
      dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
      void* mesa = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_GLOBAL);
      if (!mesa) return;
      link_map* map = nullptr;
      if (dlinfo(mesa, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return;
      const std::string path = map->l_name;
      const std::string folder = path.substr(0, path.rfind('/') + 1);
      for (const char* driver : {"dri/swrast_dri.so", "dri/kms_swrast_dri.so"})
        if (dlopen((folder + driver).c_str(), RTLD_NOW | RTLD_NOLOAD) ||
            dlopen((folder + driver).c_str(), RTLD_NOW))
          break;
    }).detach();
  });
#endif
}

namespace {

// Sanitizer builds only. Mesa's EGL, its software rasteriser and the LLVM it compiles shaders
// with keep some allocations for the life of the process. SDL unloads the driver when video
// shuts down, after which LeakSanitizer cannot even name the module that made them; so the
// driver libraries are pinned in memory once loaded, and their allocations are suppressed.
void PinDriverLibraries() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        for (std::string_view part : {"/dri/", "mesa", "gallium", "LLVM", "glapi"})
          if (name.find(part) != std::string_view::npos) {
            // RTLD_NOLOAD takes a handle only if the library is already loaded, so nothing new
            // comes in; RTLD_NODELETE keeps it mapped when SDL later unloads the driver.
            dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);  // a reference never closed
            break;
          }
        return 0;
      },
      nullptr);
#endif
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Every program that links a window gets this list; a program may hold only one.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:/dri/\nleak:libEGL_mesa\nleak:libgallium\nleak:libLLVM\nleak:libglapi\n";
}
#endif

namespace {

// Runs before the window is created, because SDL picks the pixel format from these attributes at
// that point. The reset drops what an earlier attempt set.
void SetContextAttributes(bool gles, int samples) {
  SDL_GL_ResetAttributes();
  if (gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

struct OpenedWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool gles = false;
};

// One attempt at a window plus context of one API; on failure everything made is released.
bool TryOpen(const WindowDesc& desc, bool gles, int samples, OpenedWindow& out, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  SetContextAttributes(gles, samples);
  Uint32 flags = SDL_WINDOW_OPENGL | (desc.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
#ifdef __EMSCRIPTEN__
  // The canvas's backing store at the device's pixel ratio, so text is sharp on a phone.
  flags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  SDL_Window* window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        desc.width, desc.height, flags);
  if (!window) return fail(SDL_GetError());
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::string why = SDL_GetError();
    SDL_DestroyWindow(window);
    return fail(why);
  }
  SDL_GL_MakeCurrent(window, context);
  PinDriverLibraries();
#ifdef __EMSCRIPTEN__
  // A WebGL 2 context is OpenGL ES 3.0; without WebGL 2 the context above already failed.
  const bool isDesktop = false;
  const int version = 30;
#else
  const bool isDesktop = epoxy_is_desktop_gl();
  const int version = epoxy_gl_version();
#endif
  if (isDesktop == gles || version < (gles ? 30 : 33)) {
    const GLubyte* got = glGetString(GL_VERSION);
    std::string why = std::string(gles ? "OpenGL ES 3" : "OpenGL 3.3") + " is not available (got " +
                      (got ? reinterpret_cast<const char*>(got) : "no version") + ")";
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return fail(why);
  }
  out.window = window;
  out.context = context;
  out.gles = gles;
  return true;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowDesc& desc, std::string* error) {
  auto fail = [error](std::string why) {
    std::replace(why.begin(), why.end(), '\n', ' ');  // the caller prints one line
    if (error) *error = "cannot open a window: " + why;
    return std::unique_ptr<Window>();
  };
  auto noDisplay = [error] {
    if (error) *error = kNoDisplay;
    return std::unique_ptr<Window>();
  };
  // Without a display SDL quietly falls back to a driver that draws nowhere: a visible window
  // there would be a game nobody sees, running until killed. Checked before SDL starts, so the
  // display libraries' own complaints are not printed either.
#ifndef __EMSCRIPTEN__  // a page always has its canvas
  auto unset = [](const char* name) {
    const char* v = std::getenv(name);
    return !v || !*v;
  };
  if (desc.visible && unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
    return noDisplay();
#endif
  // Gamepads keep reporting while a hidden or unfocused window runs (tests, autoplay).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(kSubsystems);
    return fail(why);
  }
  if (desc.visible) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name == "offscreen" || name == "dummy" || name.empty()) {
      SDL_QuitSubSystem(kSubsystems);
      return noDisplay();
    }
  }
  auto impl = std::make_unique<Impl>();
  impl->deadzone = std::clamp(desc.stickDeadzone, 0.0f, 0.95f);

  std::vector<bool> apis;
#ifdef __EMSCRIPTEN__
  apis.push_back(true);  // WebGL 2 is all a browser offers
#else
  if (desc.api != GlApi::Gles) apis.push_back(false);
  if (desc.api != GlApi::DesktopCore) apis.push_back(true);
#endif
  std::string why;
  OpenedWindow opened;
  for (bool gles : apis) {
    if (desc.msaaSamples > 0 && TryOpen(desc, gles, desc.msaaSamples, opened, &why)) break;
    if (TryOpen(desc, gles, 0, opened, &why)) break;
  }
  if (!opened.window) return fail(why);  // Impl's destructor releases the subsystems
  impl->window = opened.window;
  impl->context = opened.context;
  impl->gles = opened.gles;

#ifndef __EMSCRIPTEN__  // in a page the browser paces the frames
  SDL_GL_SetSwapInterval(0);
#endif
  impl->ui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini in whatever folder the game runs from
  io.LogFilename = nullptr;
  ImGui_ImplSDL2_InitForOpenGL(impl->window, impl->context);
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

// The poll in stages: reset the frame's edges, take every pending event, then report the state
// the events left behind.
void Window::PollEvents(PlatformEvents& events) {
  Impl& s = *impl_;
  s.BeginPoll(events);
  int windowW = 0, windowH = 0;
  SDL_GetWindowSize(s.window, &windowW, &windowH);
  const glm::vec2 windowSize(static_cast<float>(windowW), static_cast<float>(windowH));
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (s.ui) ImGui_ImplSDL2_ProcessEvent(&e);
    s.Take(e, windowSize, events);
  }
  s.Report(events);
  // Pointer events come in window units, the game draws in pixels: they differ on a screen with
  // more than one pixel per unit (a phone's browser).
  const glm::ivec2 pixels = size();
  if (windowW > 0 && windowH > 0) events.pointer.position *= glm::vec2(pixels) / windowSize;
}

void Window::Swap() { SDL_GL_SwapWindow(impl_->window); }

glm::ivec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return {w, h};
}

PixelImage Window::ReadPixels() const {
  PixelImage image;
  const glm::ivec2 pixels = size();
  image.width = pixels.x;
  image.height = pixels.y;
  image.rgba.resize(static_cast<size_t>(pixels.x) * pixels.y * 4);
  if (image.rgba.empty()) return image;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> bottomUp(image.rgba.size());
  glReadPixels(0, 0, pixels.x, pixels.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const size_t row = static_cast<size_t>(pixels.x) * 4;
  for (int y = 0; y < pixels.y; ++y)
    std::copy_n(bottomUp.data() + (pixels.y - 1 - y) * row, row, image.rgba.data() + y * row);
  // The screen is opaque whatever blending left in the back buffer's alpha.
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

bool Window::Rumble(int milliseconds, float strength) {
#ifdef __EMSCRIPTEN__
  // A phone's browser vibrates, once the player has touched the page (it refuses before).
  if (!impl_->gamepad && milliseconds > 0)
    return EM_ASM_INT(
               {
                 if (!navigator.vibrate ||
                     (navigator.userActivation && !navigator.userActivation.hasBeenActive))
                   return 0;
                 return navigator.vibrate($0) ? 1 : 0;
               },
               milliseconds) != 0;
#endif
  if (!impl_->gamepad || milliseconds <= 0) return false;
  const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
  return SDL_GameControllerRumble(impl_->gamepad, level, level, static_cast<Uint32>(milliseconds)) == 0;
}

bool Window::hasGamepad() const { return impl_->gamepad != nullptr; }
bool Window::isGles() const { return impl_->gles; }

bool Window::isSoftwareRasterizer() const {
  const GLubyte* name = glGetString(GL_RENDERER);
  if (!name) return false;
  const std::string_view renderer(reinterpret_cast<const char*>(name));
  for (std::string_view cpu : {"llvmpipe", "softpipe", "SwiftShader"})
    if (renderer.find(cpu) != std::string_view::npos) return true;
  return false;
}

std::string Window::GlDescription() const {
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    // GL returns null when it cannot answer, and building a string from null is undefined.
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  const char* driver = SDL_GetCurrentVideoDriver();
  return text(GL_VERSION) + " | " + text(GL_RENDERER) + " | " + (driver ? driver : "?");
}

void Window::ShowError(const std::string& title, const std::string& message) {
  // Blocks until the user dismisses the box.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), impl_->window);
}

// Call it before ImGui::NewFrame, which needs the window size and frame time this backend call
// supplies.
void Window::BeginUiFrame() {
  if (impl_->ui) ImGui_ImplSDL2_NewFrame();
}

}  // namespace engine

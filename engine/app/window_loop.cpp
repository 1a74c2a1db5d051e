#include "engine/app/window_loop.hpp"

#include <chrono>
#include <thread>

#include <spdlog/spdlog.h>

#include "engine/app/app_loop.hpp"
#include "engine/app/frame_builder.hpp"
#include "engine/camera/camera_system.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/desktop_devices.hpp"
#include "engine/platform/pixel_image.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

namespace {

// Smooth edges are the first thing to go on a machine too slow for them: a software rasteriser
// (or a weak phone) may pay more for multisampling than for everything else. Over each second
// of a visible window, if the frames' own work (not the pacing sleep) averages over a 60 Hz
// frame, the scene target drops to one sample per pixel for the rest of the run; it never
// flips back, so the picture does not flicker between the two.
class EdgeSmoothingBudget {
 public:
  void Add(Renderer& renderer, double workSeconds) {
    if (given_up_ || renderer.multisampling() == 0) return;
    total_ += workSeconds;
    if (++frames_ < 60) return;
    if (total_ / frames_ > 1.0 / 60.0) {
      RendererOptions options;
      options.msaaSamples = 0;
      renderer.SetOptions(options);
      given_up_ = true;
      spdlog::info("frames take {:.1f} ms: drawing without multisampling", 1000.0 * total_ / frames_);
    }
    frames_ = 0;
    total_ = 0.0;
  }

 private:
  int frames_ = 0;
  double total_ = 0.0;
  bool given_up_ = false;
};

}  // namespace

int RunWindowed(World& world, const WindowLoopOptions& options, std::string* error) {
  WindowDesc desc;
  desc.visible = options.visible;
  desc.title = options.title;
  std::string why;
  auto window = Window::Open(desc, &why);
  if (!window && why == kNoDisplay && !options.screenshot.empty()) {
    // A screenshot needs no screen: without a display it is drawn offscreen, as --headless does.
    desc.visible = false;
    window = Window::Open(desc, &why);
  }
  const bool visible = desc.visible;
  if (!window) {
    if (error) *error = why + "; run with --headless (add --seconds N, --script FILE or --autoplay)";
    return 1;
  }
  auto renderer = Renderer::Create(*window, &why);
  if (!renderer) {
    if (error) *error = "no renderer: " + why;
    return 1;
  }
  // Sound and rumble; a machine without them plays silently. Closed before the window.
  auto devices = visible ? OpenDesktopDevices(world, window.get()) : nullptr;
  auto& input = world.Service<Input>();
  PlatformEvents events;
  RenderFrame frame;
  const double stopAt = !options.screenshot.empty() && options.seconds < 0 ? 3.0 : options.seconds;
  auto last = std::chrono::steady_clock::now();
  bool shotTaken = false;
  EdgeSmoothingBudget smoothing;
  while (!world.quitRequested()) {
    window->PollEvents(events);
    const glm::ivec2 size = window->size();
    input.SetScreenSize(Vec2(size));
    world.Service<CameraSystem>().SetScreenSize(size.x, size.y);
    RawInput raw;
    raw.keysHeld = events.keysHeld;
    raw.keysPressed = events.keysDown;
    raw.keysReleased = events.keysUp;
    raw.pointerPosition = events.pointer.position;
    raw.pointerDown = events.pointer.down && !events.uiWantsPointer;
    raw.pointerPressed = events.pointer.pressed && !events.uiWantsPointer;
    raw.pointerReleased = events.pointer.released;
    raw.stick = events.stick;
    input.Feed(raw);
    for (bool focus : events.focusChanges) world.PostFocus(focus);
    if (events.quitRequested || TakeQuitSignal()) RequestAppQuit(world);
    const bool timeUp = stopAt >= 0 && world.time.unscaledTime >= stopAt;
    // The quit is delivered inside Frame and singletons take their objects down on it, so the
    // screenshot frame runs first and the quit is posted on the frame after it.
    const bool shootNow = timeUp && !options.screenshot.empty() && !shotTaken;
    if (timeUp && !shootNow && !world.quitRequested()) RequestAppQuit(world);

    const auto now = std::chrono::steady_clock::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    world.Frame(visible && !options.fixedStep ? dt : world.fixedStep);

    DrawWorld(world, *renderer, size, frame);
    if (shootNow) {
      if (!WritePng(options.screenshot, window->ReadPixels(), &why)) {
        if (error) *error = "cannot write the screenshot: " + why;
        return 1;
      }
      shotTaken = true;
    }
    window->Swap();
    // Offscreen runs (screenshots, tests) keep their samples whatever the machine's speed.
    if (visible)
      smoothing.Add(*renderer, std::chrono::duration<double>(std::chrono::steady_clock::now() - now).count());
    if (options.stopReason) {
      if (std::string reason = options.stopReason(); !reason.empty()) {
        // The player sees why the game stops, not just a window that vanishes.
        if (visible) window->ShowError(options.title, reason);
        return 1;
      }
    }
    // Frame pacing: sleep off what is left of the target frame.
    const int fps = world.time.targetFrameRate > 0 ? world.time.targetFrameRate : 80;
    const auto frameEnd = now + std::chrono::duration<double>(1.0 / fps);
    if (visible) std::this_thread::sleep_until(frameEnd);
  }
  return 0;
}

}  // namespace engine

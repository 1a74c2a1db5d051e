#include "engine/app/window_loop.hpp"

#include <chrono>
#include <thread>

#include "engine/app/app_loop.hpp"
#include "engine/app/frame_builder.hpp"
#include "engine/camera/camera_system.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/desktop_devices.hpp"
#include "engine/platform/pixel_image.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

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

#include "engine/app/window_loop.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/stack.h>
#else
#include <sys/resource.h>
#endif

#include "engine/app/app_loop.hpp"
#include "engine/app/frame_builder.hpp"
#include "engine/camera/camera_system.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/desktop_devices.hpp"
#include "engine/platform/pixel_image.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui_system.hpp"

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

// CPU seconds of the whole process so far, a software rasteriser's threads included (0 where
// the platform cannot say). On a loaded machine the wall time of a frame swings with the load;
// the work it took much less.
double ProcessCpuSeconds() {
#ifdef __EMSCRIPTEN__
  return 0.0;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
#endif
}

// Collects frames over 5 s of real time, then logs one line of what they cost.
class FrameStats {
 public:
  void Add(double workSeconds, const Renderer& renderer) {
    const auto now = std::chrono::steady_clock::now();
    if (work_.empty()) {
      since_ = now;
      cpuSince_ = ProcessCpuSeconds();
    }
    work_.push_back(workSeconds);
    const double span = std::chrono::duration<double>(now - since_).count();
    if (span < 5.0) return;
    std::sort(work_.begin(), work_.end());
    const auto at = [&](double q) { return 1000.0 * work_[static_cast<size_t>(q * (work_.size() - 1))]; };
    const RenderStats& s = renderer.stats();
    spdlog::info(
        "frames: {:.1f} a second, work {:.1f} ms median, {:.1f} ms at the slowest tenth, {:.1f} ms of CPU a "
        "frame "
        "over all threads, {} samples per pixel; {} meshes seen, {} draws ({} into the shadow map), {} "
        "triangles",
        static_cast<double>(work_.size() - 1) / span, at(0.5), at(0.9),
        1000.0 * (ProcessCpuSeconds() - cpuSince_) / static_cast<double>(work_.size() - 1),
        renderer.multisampling(), s.meshInstances, s.drawCalls, s.shadowDraws, s.triangles);
    work_.clear();
  }

 private:
  std::vector<double> work_;
  std::chrono::steady_clock::time_point since_;
  double cpuSince_ = 0.0;
};

#ifdef __EMSCRIPTEN__
// Pixels per UI unit in a page: the device's pixels per CSS pixel, times a shrink that fits a
// layout made for a 1280x720 window into a phone's screen (800 units across, 720 down; never
// grown past its own size on a larger one).
float PageUiScale(glm::ivec2 pixels) {
  const float density = std::max(1.0f, static_cast<float>(emscripten_get_device_pixel_ratio()));
  const float fit = std::min({1.0f, pixels.x / density / 800.0f, pixels.y / density / 720.0f});
  return density * std::max(fit, 0.25f);
}
#endif

// The loop's state between frames. The browser calls the frame step itself and the stack of the
// call that set the loop up is gone by then, so all of it lives on the heap.
struct WindowLoop {
  World& world;
  const WindowLoopOptions& options;
  std::string* error;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<DesktopDevices> devices;
  bool visible = true;
  Input& input;
  PlatformEvents events;
  RenderFrame frame;
  double stopAt = -1;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  bool shotTaken = false;
  int presentedFrames = 0;
  EdgeSmoothingBudget smoothing;
  FrameStats stats;
  std::string why;

  // One frame. Returns the loop's result once it is over, -1 while it goes on.
  int Step() {
    if (world.quitRequested()) return 0;
    window->PollEvents(events);
    const glm::ivec2 size = window->size();
    input.SetScreenSize(Vec2(size));
    world.Service<CameraSystem>().SetScreenSize(size.x, size.y);
#ifdef __EMSCRIPTEN__
    world.Service<UiSystem>().SetScreenScale(PageUiScale(size));
#endif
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
    ++presentedFrames;
    if (options.presented) options.presented(presentedFrames);
    // Offscreen runs (screenshots, tests) keep their samples whatever the machine's speed.
    const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - now).count();
    if (options.frameStats) stats.Add(work, *renderer);
    // A measuring run keeps its samples, so what they cost shows in its figures.
    if (visible && !options.frameStats) smoothing.Add(*renderer, work);
    if (options.stopReason) {
      if (std::string reason = options.stopReason(); !reason.empty()) {
        // The player sees why the game stops, not just a window that vanishes.
        if (visible) window->ShowError(options.title, reason);
        return 1;
      }
    }
    return -1;
  }
};

#ifdef __EMSCRIPTEN__
WindowLoop* gPageLoop = nullptr;  // the loop the browser steps
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// The page calls these as it is hidden (another tab, the app switcher, a reload) and shown again.
// No frame may follow a hide, so the focus loss is delivered by running one frame at once: what
// the game saves on a focus loss is committed before the page goes.
extern "C" EMSCRIPTEN_KEEPALIVE void engine_page_hidden() {
  if (!gPageLoop || gPageLoop->world.quitRequested()) return;
  gPageLoop->world.PostFocus(false);
  gPageLoop->Step();
}
extern "C" EMSCRIPTEN_KEEPALIVE void engine_page_shown() {
  if (gPageLoop) gPageLoop->world.PostFocus(true);
}
#endif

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
  // A software rasteriser pays more for multisampling than for the rest of the frame, and the
  // edge budget below would drop it after the first second anyway: a visible window on one
  // starts without it, so the first frames (the start-up) do not pay for it either. Offscreen
  // windows keep it, as they keep it whatever the machine's speed.
  RendererOptions rendererOptions;
  // A measuring run (--frame-stats) keeps them, so their cost shows in its figures.
  if (visible && window->isSoftwareRasterizer() && !options.frameStats) rendererOptions.msaaSamples = 0;
  auto renderer = Renderer::Create(*window, rendererOptions, &why);
  if (!renderer) {
    if (error) *error = "no renderer: " + why;
    return 1;
  }
  // Sound and rumble; a machine without them plays silently. Closed before the window.
  auto devices = visible ? OpenDesktopDevices(world, window.get()) : nullptr;
  auto loop = std::unique_ptr<WindowLoop>(new WindowLoop{world, options, error, std::move(window),
                                                         std::move(renderer), std::move(devices), visible,
                                                         world.Service<Input>()});
  loop->stopAt = !options.screenshot.empty() && options.seconds < 0 ? 3.0 : options.seconds;
#ifdef __EMSCRIPTEN__
  gPageLoop = loop.release();
  // The browser paces the frames and calls the step once each; this call does not return: it
  // unwinds to the browser, and the callers' frames (the world, the store, the options) stay in
  // the stack's memory. The unwinding moves the stack pointer back above them, though, so the
  // page's calls would write over them: once the program's start is over, the stack pointer is
  // set back below them, where every later call then starts.
  EM_ASM(
      {
        var below = $0;
        addOnPostRun(function() { stackRestore(below); });
      },
      emscripten_stack_get_current());
  emscripten_set_main_loop_arg(
      [](void* arg) {
        auto* loop = static_cast<WindowLoop*>(arg);
        const int result = loop->Step();
        if (result < 0) return;
        emscripten_cancel_main_loop();
        gPageLoop = nullptr;
        const std::string message = result == 0 ? std::string() : loop->error ? *loop->error : "stopped";
        // The page says why the game stopped; the loop state lives on with the page.
        EM_ASM(
            {
              if (Module.onLoopEnd) Module.onLoopEnd($0, UTF8ToString($1));
            },
            result, message.c_str());
      },
      gPageLoop, 0, true);
  return 0;
#else
  LoseFocusOnExit(&world);
  for (;;) {
    const auto frameStart = std::chrono::steady_clock::now();
    if (const int result = loop->Step(); result >= 0) {
      LoseFocusOnExit(nullptr);
      return result;
    }
    // Frame pacing: sleep off what is left of the target frame.
    const int fps = world.time.targetFrameRate > 0 ? world.time.targetFrameRate : 80;
    if (visible) std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(1.0 / fps));
  }
#endif
}

}  // namespace engine

// One frame of the showcase scene at 1280x720 (500 primitives, 50 UI commands) in a hidden
// window: software rasterised by Mesa's llvmpipe when there is no GPU.
//
//   bench_render                          the frame timings
//   bench_render --screenshot=FILE.png    saves the frame as a PNG instead
//   --msaa=N                              the window's own multisampling (default off; the
//                                         renderer multisamples its scene target itself)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/render/showcase_scene.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
int gMsaaSamples = 0;

struct Context {
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Renderer> renderer;
  std::string error;
};

Context& Shared() {
  static Context context = [] {
    Context c;
    engine::WindowDesc desc;
    desc.title = "bench_render";
    desc.width = kWidth;
    desc.height = kHeight;
    desc.visible = false;
    desc.resizable = false;
    desc.msaaSamples = gMsaaSamples;
    c.window = engine::Window::Open(desc, &c.error);
    if (c.window) c.renderer = engine::Renderer::Create(*c.window, &c.error);
    return c;
  }();
  return context;
}

// Render plus glFinish: the whole cost of a frame, since a software rasteriser works late.
// Arguments: primitives, UI commands, the sun's shadow map (0 off, else its size), samples per
// pixel (0 off). The game draws with a 2048 map and 4 samples.
void BM_RenderFrame(benchmark::State& state) {
  Context& c = Shared();
  if (!c.renderer) {
    state.SkipWithError(c.error.c_str());
    return;
  }
  engine::RenderFrame frame = showcase::BuildScene(static_cast<int>(state.range(0)),
                                                   static_cast<int>(state.range(1)), kWidth, kHeight);
  engine::RendererOptions options;
  options.shadowMapSize = static_cast<int>(state.range(2));
  options.msaaSamples = static_cast<int>(state.range(3));
  frame.light.shadows = options.shadowMapSize > 0;
  c.renderer->SetOptions(options);
  for (auto _ : state) {
    c.renderer->Render(frame, kWidth, kHeight);
    c.renderer->Finish();
  }
  const engine::RenderStats& s = c.renderer->stats();
  state.counters["meshes"] = s.meshInstances;
  state.counters["draws"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
  state.counters["ui"] = s.uiCommands;
  state.counters["shadowDraws"] = s.shadowDraws;
  state.counters["samples"] = c.renderer->multisampling();
  c.renderer->SetOptions({});
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"meshes", "ui", "shadowMap", "msaa"})
    ->Args({500, 50, 2048, 4})  // the game's frame
    ->Args({500, 50, 0, 4})     // without shadows
    ->Args({500, 50, 2048, 0})  // without multisampling
    ->Args({500, 50, 0, 0})     // neither: the frame before either existed
    ->Args({500, 50, 1024, 4})
    ->Args({100, 50, 2048, 4})
    ->Args({500, 0, 2048, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The frame as the app sees it: render, then swap.
void BM_RenderAndSwap(benchmark::State& state) {
  Context& c = Shared();
  if (!c.renderer) {
    state.SkipWithError(c.error.c_str());
    return;
  }
  const engine::RenderFrame frame = showcase::BuildScene(500, 50, kWidth, kHeight);
  for (auto _ : state) {
    c.renderer->Render(frame, kWidth, kHeight);
    c.window->Swap();
  }
}
BENCHMARK(BM_RenderAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

int Screenshot(const char* path) {
  Context& c = Shared();
  if (!c.renderer) {
    std::fprintf(stderr, "%s\n", c.error.c_str());
    return 1;
  }
  const engine::RenderFrame frame = showcase::BuildScene(0, 0, kWidth, kHeight);
  c.renderer->Render(frame, kWidth, kHeight);
  std::string error;
  if (!engine::WritePng(path, c.window->ReadPixels(), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %s\n", path, c.window->GlDescription().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = nullptr;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--screenshot=", 13) == 0)
      screenshot = argv[i] + 13;
    else if (std::strncmp(argv[i], "--msaa=", 7) == 0)
      gMsaaSamples = std::atoi(argv[i] + 7);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  if (screenshot) return Screenshot(screenshot);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

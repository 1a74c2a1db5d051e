// One frame of the showcase scene at 1280x720 (500 primitives, 50 UI commands) in a hidden
// window: software rasterised by Mesa's llvmpipe when there is no GPU.
//
//   bench_render                          the frame timings
//   bench_render --screenshot=FILE.png    saves the frame as a PNG instead
//   bench_render --dump-scene=FILE.json   writes the frame's contents (camera, light, meshes,
//                                         blobs, particles, arrow, vignette, UI) for the peer
//                                         project under peer/ to build the same scene from
//   --msaa=N                              the window's own multisampling (default off; the
//                                         renderer multisamples its scene target itself)
// bench/render/run-peer-render times this frame beside the peer engine's copy of it. The
// cpu_ms counter is all threads' CPU per frame: steadier than the wall time on a shared machine.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>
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

// CPU seconds of the whole process, the rasteriser's threads included. On a shared machine the
// wall time of a frame swings with the load; the work it took swings far less.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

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
  c.renderer->Render(frame, kWidth, kHeight);  // targets made at a new size or sample count
  c.renderer->Finish();
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    c.renderer->Render(frame, kWidth, kHeight);
    c.renderer->Finish();
  }
  state.counters["cpu_ms"] =
      1000.0 * (ProcessCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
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
    ->Args({1, 0, 0, 4})  // the fixed part: floor, clear, resolve, vignette, HUD
    ->Args({1, 0, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The frame as the app sees it: render, then swap (what the peer's frame time holds too).
// Arguments: the sun's shadow map size (0 off) and samples per pixel, as above.
void BM_RenderAndSwap(benchmark::State& state) {
  Context& c = Shared();
  if (!c.renderer) {
    state.SkipWithError(c.error.c_str());
    return;
  }
  engine::RenderFrame frame = showcase::BuildScene(500, 50, kWidth, kHeight);
  engine::RendererOptions options;
  options.shadowMapSize = static_cast<int>(state.range(0));
  options.msaaSamples = static_cast<int>(state.range(1));
  frame.light.shadows = options.shadowMapSize > 0;
  c.renderer->SetOptions(options);
  for (auto _ : state) {
    c.renderer->Render(frame, kWidth, kHeight);
    c.window->Swap();
  }
  c.renderer->SetOptions({});
}
BENCHMARK(BM_RenderAndSwap)
    ->ArgNames({"shadowMap", "msaa"})
    ->Args({2048, 4})
    ->Args({0, 4})
    ->Args({2048, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void Floats(std::FILE* out, const float* v, int n) {
  std::fputc('[', out);
  for (int i = 0; i < n; ++i) std::fprintf(out, "%s%.6g", i ? "," : "", static_cast<double>(v[i]));
  std::fputc(']', out);
}

// The peer builds its copy of the scene from this, so both engines draw the very same list. Plain
// printf keeps the bench free of a JSON library; the texts are ours and need no escaping.
int DumpScene(const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (!out) {
    std::fprintf(stderr, "%s: cannot be written\n", path);
    return 1;
  }
  const engine::RenderFrame f = showcase::BuildScene(500, 50, kWidth, kHeight);
  std::fprintf(out, "{\"width\":%d,\"height\":%d,\n\"camera\":{\"position\":", kWidth, kHeight);
  Floats(out, &f.camera.position.x, 3);
  const glm::vec3 forward = f.camera.forward(), up = f.camera.up();
  std::fprintf(out, ",\"forward\":");
  Floats(out, &forward.x, 3);
  std::fprintf(out, ",\"up\":");
  Floats(out, &up.x, 3);
  std::fprintf(out, ",\"fov\":%g,\"near\":%g,\"far\":%g},\n", f.camera.fieldOfView, f.camera.nearClip,
               f.camera.farClip);
  std::fprintf(out, "\"clear\":");
  Floats(out, &f.clearColor.x, 4);
  std::fprintf(out, ",\n\"light\":{\"direction\":");
  Floats(out, &f.light.direction.x, 3);
  std::fprintf(out, ",\"color\":");
  Floats(out, &f.light.color.x, 3);
  std::fprintf(out, ",\"intensity\":%g,\"ambient\":", f.light.intensity);
  Floats(out, &f.light.ambient.x, 3);
  std::fprintf(out, ",\"shadowStrength\":%g},\n\"meshes\":[\n", f.light.shadowStrength);
  for (size_t i = 0; i < f.meshes.size(); ++i) {
    const engine::MeshDraw& d = f.meshes[i];
    std::fprintf(out, "%s{\"kind\":\"%s\",\"model\":", i ? ",\n" : "", engine::PrimitiveKindName(d.kind));
    Floats(out, &d.model[0][0], 16);
    std::fprintf(out, ",\"color\":");
    Floats(out, &d.color.x, 4);
    std::fprintf(out, ",\"castShadow\":%s}", d.castShadow ? "true" : "false");
  }
  std::fprintf(out, "],\n\"blobs\":[");
  for (size_t i = 0; i < f.blobs.size(); ++i) {
    const float b[5] = {f.blobs[i].position.x, f.blobs[i].position.y, f.blobs[i].position.z,
                        f.blobs[i].radius, f.blobs[i].opacity};
    std::fprintf(out, "%s", i ? "," : "");
    Floats(out, b, 5);
  }
  std::fprintf(out, "],\n\"particles\":[");
  for (size_t i = 0; i < f.particles.size(); ++i) {
    const engine::Billboard& p = f.particles[i];
    const float v[8] = {p.position.x, p.position.y, p.position.z, p.size,
                        p.color.r,    p.color.g,    p.color.b,    p.color.a};
    std::fprintf(out, "%s", i ? "," : "");
    Floats(out, v, 8);
  }
  std::fprintf(out, "],\n\"arrow\":");
  if (f.guideArrow) {
    const engine::GuideArrow& g = *f.guideArrow;
    const float v[11] = {g.from.x,  g.from.y,  g.from.z,  g.to.x,    g.to.y, g.to.z,
                         g.color.r, g.color.g, g.color.b, g.color.a, g.width};
    Floats(out, v, 11);
  } else {
    std::fprintf(out, "null");
  }
  const float vignette[5] = {f.vignette.intensity, f.vignette.smoothness, f.vignette.color.r,
                             f.vignette.color.g, f.vignette.color.b};
  std::fprintf(out, ",\n\"vignette\":");
  Floats(out, vignette, 5);
  static const char* kShapes[] = {"Rect", "Circle", "Ring", "RadialFill", "HorizontalFill", "Text"};
  std::fprintf(out, ",\n\"ui\":[\n");
  for (size_t i = 0; i < f.ui.size(); ++i) {
    const engine::UiCommand& u = f.ui[i];
    std::fprintf(out, "%s{\"shape\":\"%s\",\"position\":", i ? ",\n" : "",
                 kShapes[static_cast<int>(u.shape)]);
    Floats(out, &u.position.x, 2);
    std::fprintf(out, ",\"size\":");
    Floats(out, &u.size.x, 2);
    std::fprintf(out,
                 ",\"radius\":%g,\"innerRadius\":%g,\"thickness\":%g,\"rounding\":%g,\"fill\":%g,\"color\":",
                 u.radius, u.innerRadius, u.thickness, u.rounding, u.fill);
    Floats(out, &u.color.x, 4);
    std::fprintf(out, ",\"secondaryColor\":");
    Floats(out, &u.secondaryColor.x, 4);
    std::fprintf(out, ",\"text\":\"%s\",\"fontSize\":%g,\"align\":", u.text.c_str(), u.fontSize);
    Floats(out, &u.align.x, 2);
    std::fprintf(out, ",\"effect\":%d}", static_cast<int>(u.effect));
  }
  std::fprintf(out, "]}\n");
  const bool ok = std::fclose(out) == 0;
  if (!ok) std::fprintf(stderr, "%s: write failed\n", path);
  return ok ? 0 : 1;
}

int Screenshot(const char* path) {
  Context& c = Shared();
  if (!c.renderer) {
    std::fprintf(stderr, "%s\n", c.error.c_str());
    return 1;
  }
  // The benchmark's own frame, so the picture set beside the peer's is the one timed.
  const engine::RenderFrame frame = showcase::BuildScene(500, 50, kWidth, kHeight);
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
  const char* dump = nullptr;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--screenshot=", 13) == 0)
      screenshot = argv[i] + 13;
    else if (std::strncmp(argv[i], "--dump-scene=", 13) == 0)
      dump = argv[i] + 13;
    else if (std::strncmp(argv[i], "--msaa=", 7) == 0)
      gMsaaSamples = std::atoi(argv[i] + 7);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  if (dump) return DumpScene(dump);
  if (screenshot) return Screenshot(screenshot);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The shipped salon's own picture: its scene loaded, a few seconds played (the line filled, the
// workers standing by), then one frame built from the world (shapes, poses of bodies and their
// parts, ghosts, UI) and one drawn at 1280x720 as the game draws it (2048 shadow map, 4 samples),
// in a hidden window: software rasterised by Mesa's llvmpipe when there is no GPU.
//
// $SALON_ASSETS picks another assets folder (an older checkout's, to compare two looks).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/app/frame_builder.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/storage/key_value_store.hpp"
#include "game/register_game_types.hpp"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::string AssetsFolder() {
  if (const char* env = std::getenv("SALON_ASSETS"); env && *env) return env;
  return SALON_ASSETS;
}

struct Salon {
  std::unique_ptr<engine::World> world;
  std::string error;

  Salon() {
    engine::AssetDatabase::SetRoot(AssetsFolder());
    game::RegisterGameTypes();
    world = std::make_unique<engine::World>();
    std::ifstream in(AssetsFolder() + "/scenes/salon.json");
    std::stringstream text;
    text << in.rdbuf();
    if (!engine::LoadSceneText(*world, text.str(), "salon.json", /*place=*/true, &error)) return;
    world->Advance(6.0);
  }
};

Salon& Shared() {
  static Salon salon;
  return salon;
}

void BM_SalonFrameBuild(benchmark::State& state) {
  Salon& s = Shared();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  engine::RenderFrame frame;
  for (auto _ : state) {
    engine::BuildRenderFrame(*s.world, {kWidth, kHeight}, frame);
    benchmark::DoNotOptimize(frame.meshes.data());
  }
  state.counters["meshes"] = static_cast<double>(frame.meshes.size());
}
BENCHMARK(BM_SalonFrameBuild)->Unit(benchmark::kMicrosecond);

void BM_SalonFrameRender(benchmark::State& state) {
  Salon& s = Shared();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  engine::WindowDesc desc;
  desc.title = "bench_salon_frame";
  desc.width = kWidth;
  desc.height = kHeight;
  desc.visible = false;
  desc.resizable = false;
  std::string error;
  auto window = engine::Window::Open(desc, &error);
  auto renderer = window ? engine::Renderer::Create(*window, &error) : nullptr;
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::RenderFrame frame;
  engine::BuildRenderFrame(*s.world, {kWidth, kHeight}, frame);
  frame.ui.clear();  // the scene's cost; the UI is the same with any look
  for (auto _ : state) {
    renderer->Render(frame, kWidth, kHeight);
    renderer->Finish();
  }
  const engine::RenderStats& r = renderer->stats();
  state.counters["meshes"] = r.meshInstances;
  state.counters["draws"] = r.drawCalls;
  state.counters["triangles"] = r.triangles;
  state.counters["shadowDraws"] = r.shadowDraws;
}
BENCHMARK(BM_SalonFrameRender)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

#include "app/game_app.hpp"

#include <cstdio>
#include <filesystem>

#include "engine/app/app_loop.hpp"
#include "engine/app/window_loop.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/storage/data_folder.hpp"
#include "engine/storage/store_service.hpp"
#include "game/register_game_types.hpp"

namespace fs = std::filesystem;

namespace app {

namespace {

// The assets beside the executable's source tree, else ./assets, unless $SALON_ASSETS says.
std::string FindAssets(const std::string& executable) {
  if (const char* env = std::getenv("SALON_ASSETS"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = fs::weakly_canonical(fs::path(executable), ec);
  for (fs::path p = exe.parent_path(); !p.empty() && p != p.parent_path(); p = p.parent_path())
    if (fs::exists(p / "assets" / "scenes" / "build.json")) return (p / "assets").string();
  if (fs::exists(SALON_ASSETS_DIR "/scenes/build.json")) return SALON_ASSETS_DIR;
  return "assets";
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "salon: %s\n", message.c_str());
  return 1;
}

}  // namespace

int RunGame(const AppOptions& options) {
  engine::AssetDatabase::SetRoot(FindAssets(options.executable));
  game::RegisterGameTypes();

  const std::string folder = options.dataDir.empty() ? engine::DefaultDataFolder() : options.dataDir;
  std::string message;
  auto store = engine::KeyValueStore::Open(folder + "/save.db", &message);
  if (!store) return Fail("cannot open the saved game: " + message);
  if (!message.empty()) std::fprintf(stderr, "salon: %s\n", message.c_str());

  engine::World world;
  world.Service<engine::StoreService>().SetStore(store.get());
  auto& scenes = world.Service<engine::SceneManager>();
  std::string error;
  if (!scenes.LoadBuildList(&error)) return Fail(error);
  const bool loaded = options.scene.empty() ? scenes.LoadScene(0, &error) : scenes.LoadScene(options.scene, &error);
  if (!loaded) return Fail(error);

  if (!options.headless || !options.screenshot.empty()) {
    engine::WindowLoopOptions loop;
    loop.seconds = options.seconds;
    loop.screenshot = options.screenshot;
    loop.visible = !options.headless;  // a headless screenshot draws offscreen
    if (engine::RunWindowed(world, loop, &error) != 0) return Fail(error);
  } else {
    engine::RunHeadless(world, options.seconds);
  }
  if (!scenes.lastError().empty()) return Fail(scenes.lastError());
  store->Commit();
  return 0;
}

}  // namespace app

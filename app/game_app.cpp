#include "app/game_app.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/autoplay_progress.hpp"
#include "app/report_sections.hpp"
#include "app/run_ledger.hpp"
#include "app/timeline_chart.hpp"
#include "engine/analytics/analytics_service.hpp"
#include "engine/analytics/ndjson_analytics_log.hpp"
#include "engine/app/app_loop.hpp"
#include "engine/app/window_loop.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/script/run_report.hpp"
#include "engine/script/script_runner.hpp"
#include "engine/storage/data_folder.hpp"
#include "engine/storage/store_service.hpp"
#include "game/autoplay/autoplay_bot.hpp"
#include "game/core/debug/debugger.hpp"
#include "game/register_game_types.hpp"

namespace fs = std::filesystem;

namespace app {

namespace {

// What the engine is told to call this game: the data folder name and the window title.
constexpr const char* kAppFolder = "salon";
constexpr const char* kAppTitle = "Salon";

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

// The first gameplay scene of the build list; a run that starts at the splash times its script
// from the first frame of this one.
constexpr int kGameplaySceneIndex = 1;

// A report that cannot be written should stop the run before it starts, not after it.
std::string ReportFolderProblem(const std::string& report) {
  if (fs::is_directory(report)) return report + ": is a folder, not a file to write the report to";
  const fs::path folder = fs::path(report).parent_path();
  if (folder.empty() || fs::is_directory(folder)) return {};
  return report + ": no folder " + folder.string() + " to write the report in";
}

// The quit's frame committed the last save; one more try for what it could not write (a lock
// let go meanwhile). What still fails is the session lost, and the run must not look fine.
std::string FinalSaveProblem(engine::KeyValueStore& store) {
  if (!store.hasPendingChanges() || store.Commit()) return {};
  return "the game could not be saved, what was played since the last save is lost: " + store.lastError();
}

}  // namespace

std::chrono::steady_clock::time_point ProcessStart() {
  static const auto start = std::chrono::steady_clock::now();
  return start;
}

void PreloadGraphics(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--headless" || std::string_view(argv[i]) == "--help") return;
  engine::PreloadGraphicsDriver();
}

int RunGame(const AppOptions& options) {
  engine::AssetDatabase::SetRoot(FindAssets(options.executable));
  game::RegisterGameTypes();
  game::Debugger::allowedThisRun = !options.noDebugPanel;
  game::Debugger::buttonShownThisRun = options.debug;

  engine::Script script;
  std::string error;
  if (!options.script.empty() && !engine::LoadScript(options.script, script, &error)) return Fail(error);
  if (!options.report.empty())
    if (const std::string problem = ReportFolderProblem(options.report); !problem.empty())
      return Fail(problem);
  if (!options.chart.empty())
    if (const std::string problem = ReportFolderProblem(options.chart); !problem.empty())
      return Fail(problem);

  const std::string folder =
      options.dataDir.empty() ? engine::DefaultDataFolder(kAppFolder) : options.dataDir;
  std::string message;
  // The store says itself, in one line naming the file, why it cannot open or what it moved aside.
  auto store = engine::KeyValueStore::Open(folder + "/save.db", &message);
  if (!store) return 1;

  std::unique_ptr<engine::NdjsonAnalyticsLog> analyticsLog;  // outlives the world that reports to it
  engine::World world;
  // Frames advance the clock by their steps; the wall clock starts at today's date, so the time
  // between two runs (the earnings while away) is real.
  world.manualClock()->SetWallClock(engine::SteadyClock().WallClock());
  engine::InstallQuitSignals();
  // Analytics go to a file beside the saved game; a folder that refuses it costs the log only.
  analyticsLog = engine::NdjsonAnalyticsLog::Open(
      folder + "/analytics.ndjson", [&world] { return world.clock().WallClock(); }, &message);
  if (!analyticsLog) std::fprintf(stderr, "salon: analytics are not written: %s\n", message.c_str());
  world.Service<engine::AnalyticsService>().Attach(analyticsLog.get(), analyticsLog.get());
  auto& runner = world.Service<engine::ScriptRunner>();
  runner.SetScript(std::move(script));
  if (options.scene.empty())
    runner.SetClockStart([](const engine::World& w) { return w.sceneBuildIndex == kGameplaySceneIndex; });
  world.Service<engine::StoreService>().SetStore(store.get());
  auto& ledger = world.Service<RunLedger>();
  AutoplayProgress* progress = nullptr;
  if (options.autoplay) {
    auto& bot = world.Service<game::AutoplayBot>();
    progress = &world.Service<AutoplayProgress>();
    progress->SetLineEvery(options.progressEvery);
    progress->Attach(ledger, bot, stdout, isatty(fileno(stdout)) != 0);
  }
  // The report reads the scene as the quit arrives, before singletons take their objects down.
  engine::RunReport report;
  AddGameSections(report, world);
  report.SetSection("ledger", [&ledger] { return ledger.LedgerJson(); });
  report.SetSection("timeline", [&ledger] { return ledger.TimelineJson(); });
  report.SetSection("purchases", [&ledger] { return ledger.PurchasesJson(); });
  if (const auto* bot = world.FindService<game::AutoplayBot>())
    report.SetSection("autoplay", [bot] {
      const game::AutoplayBot::Tally& t = bot->tally();
      return nlohmann::json{
          {"seated", {{"wash", t.seated[0]}, {"haircut", t.seated[1]}, {"manicure", t.seated[2]}}},
          {"levelsBought", t.levelsBought},
          {"unsticks", t.unsticks}};
    });
  auto BuildReport = [&] { return report.Build(world, runner.reads()); };
  std::optional<nlohmann::json> finalReport;
  world.beforeQuit = [&] {
    if (!options.report.empty()) finalReport = BuildReport();
    if (progress) progress->PrintSummary();
  };
  auto& scenes = world.Service<engine::SceneManager>();
  // A scene the game moves on to (the splash loading the salon) that cannot load ends the run:
  // the old scene would otherwise wait for it for ever.
  std::string failedLoad;
  scenes.onAsyncLoadFailed = [&](const std::string& message) {
    if (failedLoad.empty()) failedLoad = message;
    world.RequestQuit();
  };
  if (!scenes.LoadBuildList(&error)) return Fail(error);
  const bool loaded =
      options.scene.empty() ? scenes.LoadScene(0, &error) : scenes.LoadScene(options.scene, &error);
  if (!loaded) return Fail(error);

  std::string saveProblem;
  if (!options.headless || !options.screenshot.empty()) {
    engine::WindowLoopOptions loop;
    loop.seconds = options.seconds;
    loop.screenshot = options.screenshot;
    loop.visible = !options.headless;  // a headless screenshot draws offscreen
    // A script's times are game time: a loaded machine must not let the stop overtake its steps.
    loop.fixedStep = !options.script.empty();
    // Polled after each frame: the quit's frame holds the final save, which the player must
    // hear about in the window if it failed.
    loop.stopReason = [&] {
      if (!failedLoad.empty()) return failedLoad;
      if (world.quitRequested() && saveProblem.empty()) saveProblem = FinalSaveProblem(*store);
      return saveProblem;
    };
    loop.title = kAppTitle;
    loop.frameStats = options.frameStats;
    if (options.startupTimes) {
      // The splash is the first frame; the salon's first frame is what the player waits for.
      loop.presented = [&world, shown = false, salonShown = false](int frame) mutable {
        const auto ms = [] {
          return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ProcessStart())
              .count();
        };
        if (!shown) {
          shown = true;
          std::printf("salon: first frame presented %.1f ms after start (scene %d)\n", ms(),
                      world.sceneBuildIndex);
        }
        if (!salonShown && world.sceneBuildIndex == kGameplaySceneIndex) {
          salonShown = true;
          std::printf("salon: first salon frame presented %.1f ms after start (frame %d)\n", ms(), frame);
        }
        std::fflush(stdout);
      };
    }
    if (engine::RunWindowed(world, loop, &error) != 0)
      return Fail(!failedLoad.empty() ? failedLoad : !saveProblem.empty() ? saveProblem : error);
  } else {
    engine::RunHeadless(world, options.seconds);
  }
  if (!failedLoad.empty()) return Fail(failedLoad);
  if (!scenes.lastError().empty()) return Fail(scenes.lastError());
  if (saveProblem.empty()) saveProblem = FinalSaveProblem(*store);

  // Written however the run ended (time up, a quit step, a window close, a failed step).
  std::string reportError;
  bool reportWritten = true;
  if (!options.report.empty()) {
    if (!finalReport) finalReport = BuildReport();  // no quit was delivered (a failed step)
    reportWritten = engine::RunReport::Write(options.report, *finalReport, &reportError);
  }
  std::string chartError;
  const bool chartWritten =
      options.chart.empty() || WriteTimelineSvg(options.chart, ledger.timeline(), &chartError);
  if (!saveProblem.empty()) return Fail(saveProblem);
  if (!runner.lastError().empty()) return 1;  // the runner logged it when the step failed
  if (!reportWritten) return Fail(reportError);
  if (!chartWritten) return Fail(chartError);
  return 0;
}

}  // namespace app

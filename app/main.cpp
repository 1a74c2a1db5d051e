// The salon executable: windowed by default, headless for tests, benchmarks and demos.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_app.hpp"

int main(int argc, char** argv) {
  // The first call fixes the start time in a static and later calls return the same value, so it
  // has to come before any other work.
  app::ProcessStart();
  // Runs ahead of the parse to gain time, which is why it looks through the raw arguments itself.
  app::PreloadGraphics(argc, argv);
  app::AppOptions options;
  CLI::App cli{"Salon: run a hair salon by walking."};
  cli.add_flag("--headless", options.headless, "Run without a window, at a fixed time step");
  cli.add_flag("--autoplay", options.autoplay, "Let a bot play");
  // A length of play is a finite count, 0 or more: NaN would never be reached (the run went on
  // for ever) and CLI11's own range check prints the whole double range as its reason.
  const CLI::Validator lengthOfPlay(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // The whole text must be read: "5s" stops at the s and is refused, and "1e999" overflows
        // to infinity and is refused too. Empty text needs its own test, because strtod then
        // leaves the end at the terminator as if all had been read.
        if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0)
          return "'" + text + "' is not a number of seconds, 0 or more";
        return {};
      },
      "SECONDS");
  // Without the option the default of -1 stays, which means no time limit; the check sees only
  // text the user typed, so it cannot reject that default.
  cli.add_option("--seconds", options.seconds, "Stop after N seconds of play (default: run until closed)")
      ->check(lengthOfPlay);
  cli.add_option("--screenshot", options.screenshot, "Write a PNG of the game after --seconds (default 3)");
  cli.add_option("--data-dir", options.dataDir, "Folder of the saved game (default: the user data folder)");
  cli.add_option("--scene", options.scene, "Scene name (from assets/scenes) or path to a scene file")
      ->check(CLI::Validator(
          [](std::string& text) {
            // RunGame takes an empty scene as no scene given and would quietly load the first of
            // the build list.
            return text.empty() ? std::string("an empty name names no scene") : std::string();
          },
          "NAME|PATH"));
  cli.add_option("--script", options.script, "JSON list of timed steps to play")->check(CLI::ExistingFile);
  cli.add_option("--report", options.report, "Write a JSON report of the run to FILE at exit");
  cli.add_option("--chart", options.chart, "Write the run's timeline as an SVG line chart to FILE at exit");
  cli.add_option("--progress-every", options.progressEvery,
                 "With --autoplay: a progress line every N simulated seconds, the time to a tenth")
      ->check(lengthOfPlay);
  cli.add_flag("--debug", options.debug,
               "Show the testers' \"Debug\" button (F1 opens their panel without it)");
  cli.add_flag("--startup-times", options.startupTimes,
               "Print the milliseconds from the start of the process to the first frame in the window, "
               "and to the salon's first frame");
  cli.add_flag("--no-debug-panel", options.noDebugPanel, "Never open the testers' panel (F1) in this run");
  cli.add_flag("--frame-stats", options.frameStats,
               "In a window: log the frame rate and the frames' work every 5 s (multisampling stays on)");
  // --help also arrives as an exception. CLI::Success derives from CLI::ParseError, so its handler
  // has to stand first, or asking for help would be reported as an error.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // One line, like every other reason the game cannot start.
    std::fprintf(stderr, "salon: %s (see --help)\n", e.what());
    return e.get_exit_code() != 0 ? e.get_exit_code() : 1;
  }
  // The search for the assets folder starts at this path and walks up its parents.
  options.executable = argv[0];
  return app::RunGame(options);
}

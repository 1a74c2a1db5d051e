#pragma once
#include <chrono>
#include <string>

namespace app {

struct AppOptions {
  bool headless = false;
  bool autoplay = false;
  double seconds = -1;  // < 0: until closed
  std::string screenshot;
  std::string dataDir;
  std::string scene;
  std::string script;
  std::string report;
  std::string chart;
  bool noDebugPanel = false;
  double progressEvery = 0;   // > 0: an autoplay line every N simulated seconds
  bool debug = false;         // the testers' corner button on screen
  bool startupTimes = false;  // print when the first frames reach the window
  bool frameStats = false;    // a windowed run logs its frame rate and frame work every 5 s
  std::string executable;
};

// The process's own clock at main's entry: start-up times count from here.
std::chrono::steady_clock::time_point ProcessStart();

// Starts loading the graphics driver while the game sets itself up, unless the run is headless.
void PreloadGraphics(int argc, char** argv);

// Runs the game; the exit status (0 after a normal run, 1 with one message when it cannot start).
int RunGame(const AppOptions& options);

}  // namespace app

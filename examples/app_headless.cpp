// The headless app loop: the game's frame loop without a window, at the fixed step. A run that
// ends by time delivers a focus loss and then the quit, as a closing window does, so a game saves
// the same way in both; a quit asked for by the game ends the run early.
//
// Run: build/release/examples/example_app_headless
#include <cmath>
#include <string>

#include "engine/app/app_loop.hpp"
#include "engine/core/world.hpp"
#include "examples/example.hpp"

// Logs the application events; asks to quit after `quitAfter` seconds when that is positive.
struct Session : engine::Component {
  double quitAfter = 0;
  std::string events;
  void OnFocusChanged(bool hasFocus) override { events += hasFocus ? "focus " : "blur "; }
  void OnQuit() override { events += "quit"; }
  void OnStart() override {
    if (quitAfter > 0) StartRoutine(QuitLater());
  }
  engine::Routine QuitLater() {
    co_await engine::WaitForSeconds{quitAfter};
    engine::RequestAppQuit(world());
  }
};

int main() {
  engine::World timed;
  Session& byTime = timed.CreateObject("Session").AddComponent<Session>();
  const long frames = engine::RunHeadless(timed, 1.0);
  const long secondOfSteps = std::lround(1.0 / timed.fixedStep);

  engine::World asked;
  Session& byGame = asked.CreateObject("Session").AddComponent<Session>();
  byGame.quitAfter = 0.5;
  const long earlyFrames = engine::RunHeadless(asked, -1);  // no time limit: runs until a quit

  return example::Report({
      {"a one-second run plays a second of fixed steps, then the frame that quits",
       frames == secondOfSteps + 1},
      {"a run that ends by time loses focus first, then quits", byTime.events == "blur quit"},
      {"a quit the game asks for ends an endless run", asked.quitRequested() && earlyFrames < secondOfSteps},
      {"and it is delivered the same way", byGame.events == "blur quit"},
  });
}

// UI and input: a button on a screen canvas clicks when the pointer goes down and comes up over
// it, and not when the release lands elsewhere. Scripted pointer and keys take the same path
// through Input as a player's; their edges last exactly one frame.
//
// Run: build/release/examples/example_ui_button
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"
#include "examples/example.hpp"

int main() {
  engine::World world;
  engine::Input& input = world.Service<engine::Input>();
  input.SetScreenSize({1280, 720});

  engine::Canvas& hud = world.CreateObject("Hud").AddComponent<engine::Canvas>();
  engine::GameObject& play = world.CreateObject("Play", &hud.transform());
  play.AddComponent<engine::UiRect>().sizeDelta = {200, 80};  // centred: x 540..740, y 320..400
  int clicks = 0;
  play.AddComponent<engine::Button>().onClick.AddListener([&] { ++clicks; });

  input.PressPointer({640, 360});
  world.Step();
  const bool overUi = world.Service<engine::UiSystem>().IsPointerOverUi();
  input.ReleasePointer(engine::Vec2(650, 370));
  world.Step();
  const int afterClick = clicks;

  input.PressPointer({640, 360});
  world.Step();
  input.ReleasePointer(engine::Vec2(100, 100));  // dragged off before letting go
  world.Step();

  input.TapKey("Space");
  world.Step();
  const bool downOnTap = input.KeyDown("Space");
  world.Step();

  return example::Report({
      {"the pointer over the button reads as over the UI", overUi},
      {"press and release over the button click it once", afterClick == 1},
      {"a release elsewhere does not click", clicks == 1},
      {"a tapped key is down for one frame only",
       downOnTap && !input.KeyDown("Space") && !input.KeyHeld("Space")},
  });
}

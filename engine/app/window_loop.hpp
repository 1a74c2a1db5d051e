#pragma once
// The desktop loop: a window, the renderer, input from mouse, touch, keys and gamepad, and frame
// pacing at the target frame rate. Closing the window delivers a focus loss, then the quit.
#include <functional>
#include <string>

#include "engine/core/world.hpp"

namespace engine {

struct WindowLoopOptions {
  double seconds = -1;     // stop after this much play; < 0 runs until closed
  std::string screenshot;  // write a PNG after `seconds` (3 when unset) and stop
  bool visible = true;     // false: an offscreen window (screenshots without a screen)
  // Every frame advances the world by its fixed step, however long the frame took: a scripted
  // run then does the same on a slow machine as on a fast one. Offscreen windows always do.
  bool fixedStep = false;
  // Polled after each frame: a non-empty reason ends the run at once, shown in a message box
  // on a visible window (the caller prints it too).
  std::function<std::string()> stopReason;
  // The window's title, and the title of the box that says why the game stopped.
  std::string title;
  // Logs the frame rate, the frames' own work (median and the slowest tenth, pacing sleep left
  // out), their CPU over all threads and what the renderer drew every 5 s of real time, for
  // measuring a machine. Such a run keeps multisampling however long its frames take.
  bool frameStats = false;
  // Called after each frame is presented (swapped to the window), with its number from 1: the
  // start-up timing reads when the first frames reach the screen.
  std::function<void(int frame)> presented;
};

// Returns 0 after a normal run; 1 with `error` set when no window can be opened, 1 when
// `stopReason` gave one (the caller has it).
int RunWindowed(World& world, const WindowLoopOptions& options, std::string* error);

}  // namespace engine

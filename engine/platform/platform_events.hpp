#pragma once
// What one Window::PollEvents call collected: the input and app events of one frame.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// Mouse button 0, or the first finger down on a touch screen.
struct PointerState {
  glm::vec2 position{0.0f};  // window pixels, origin top-left, y down
  bool down = false;         // held at the end of the poll
  bool pressed = false;      // went down during the poll
  bool released = false;     // went up during the poll (a tap inside one poll sets both)
};

struct PlatformEvents {
  bool quitRequested = false;         // window closed or the system asked the app to quit
  std::vector<bool> focusChanges;     // in arrival order: false = focus lost, true = regained
  bool hasFocus = true;               // after the changes above
  std::vector<std::string> keysDown;  // went down during the poll (no auto-repeat)
  std::vector<std::string> keysUp;    // went up during the poll
  std::vector<std::string> keysHeld;  // held at the end of the poll
  PointerState pointer;
  glm::vec2 stick{0.0f};          // gamepad left stick: x right, y up, deadzone removed, length <= 1
  bool gamepadConnected = false;  // a gamepad is open at the end of the poll
  bool gamepadOpened = false;     // one was opened during the poll
  bool gamepadClosed = false;     // the open one went away during the poll
  bool resized = false;
  bool uiWantsPointer = false;   // the debug UI is under the pointer: the game should ignore it
  bool uiWantsKeyboard = false;  // a debug UI text field has the keyboard

  // Key names as SDL spells them: "W", "A", "Up", "Left", "Space", "Escape", "Return", ...
  bool KeyDown(std::string_view name) const;
  bool KeyUp(std::string_view name) const;
  bool KeyHeld(std::string_view name) const;
};

}  // namespace engine

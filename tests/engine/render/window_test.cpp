// The window's event translation, fed with synthetic SDL events and a virtual gamepad.
#include "engine/platform/window.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <SDL.h>

namespace {

using engine::PlatformEvents;
using Names = std::vector<std::string>;

// Tests push events through the helpers and then call Poll, which stands for one frame. The same
// events_ is handed to PollEvents again and again, so one-frame facts such as keysDown must be
// cleared there, while keysHeld and pointer.down carry over.
class WindowTest : public ::testing::Test {
 protected:
  // Width and height differ so that a mix-up of the two axes shows up in the finger test.
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  void SetUp() override {
    engine::WindowDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.visible = false;
    desc.resizable = false;
    std::string error;
    window_ = engine::Window::Open(desc, &error);
    // GTEST_SKIP returns from SetUp, so the Poll below cannot reach a null window_, and gtest then
    // leaves out the test body.
    if (!window_) GTEST_SKIP() << "no OpenGL window can be opened here: " << error;
    Poll();  // whatever the driver queued at start-up
  }

  // SDL copies the event into its queue, so a local is enough. It returns 1 when queued, 0 when
  // filtered out and a negative number on error, so a filtered event fails the check too. A failed
  // assertion here leaves Push, not the calling test.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  void Key(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    // The scancode follows from the keycode, so both describe the same key, as they would in a
    // real key event.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Push(e);
  }

  // SDL_Event is a union, so the function fills just the member that matches the type. The which
  // argument tells a real mouse from the mouse events SDL derives from touches.
  void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = button;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    Push(e);
  }

  // SDL gives touch positions as fractions of the window from 0 to 1, not as pixels.
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }

  void WindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    Push(e);
  }

  void AppEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    Push(e);
  }

  // The result refers to events_, so the next Poll overwrites what an earlier reference shows.
  const PlatformEvents& Poll() {
    window_->PollEvents(events_);
    return events_;
  }

  std::unique_ptr<engine::Window> window_;
  PlatformEvents events_;
};

TEST_F(WindowTest, KeysAreNamedTheWayTheGameAsksForThem) {
  const std::vector<std::pair<SDL_Keycode, const char*>> keys = {
      {SDLK_w, "W"},          {SDLK_a, "A"},       {SDLK_s, "S"},       {SDLK_d, "D"},
      {SDLK_UP, "Up"},        {SDLK_DOWN, "Down"}, {SDLK_LEFT, "Left"}, {SDLK_RIGHT, "Right"},
      {SDLK_SPACE, "Space"},  {SDLK_u, "U"},       {SDLK_i, "I"},       {SDLK_c, "C"},
      {SDLK_ESCAPE, "Escape"}};
  for (const auto& [code, name] : keys) {
    Key(code, true);
    // Down and up are polled separately, so each list must hold exactly this one name, with
    // nothing left from the key before.
    EXPECT_EQ(Poll().keysDown, Names{name});
    Key(code, false);
    EXPECT_EQ(Poll().keysUp, Names{name});
  }
}

TEST_F(WindowTest, KeysGoDownOnceAndStayHeldUntilReleased) {
  Key(SDLK_w, true);
  Key(SDLK_UP, true);
  Key(SDLK_w, true, /*repeat=*/true);
  Poll();
  // The lists follow the order of the presses, and the repeated W adds no second entry.
  EXPECT_EQ(events_.keysDown, (Names{"W", "Up"}));
  EXPECT_EQ(events_.keysHeld, (Names{"W", "Up"}));
  EXPECT_TRUE(events_.KeyDown("W"));
  EXPECT_FALSE(events_.KeyDown("S"));

  // With nothing pushed, this frame has no new presses, but both keys still count as held.
  Poll();
  EXPECT_TRUE(events_.keysDown.empty());
  EXPECT_TRUE(events_.KeyHeld("W"));
  EXPECT_TRUE(events_.KeyHeld("Up"));

  // A tap inside one frame still counts as down this frame.
  Key(SDLK_w, false);
  Key(SDLK_SPACE, true);
  Key(SDLK_SPACE, false);
  Poll();
  EXPECT_EQ(events_.keysDown, Names{"Space"});
  // Releases are listed in the order they were pushed. W and Space both leave the held list, and
  // Up stays because it was never released.
  EXPECT_EQ(events_.keysUp, (Names{"W", "Space"}));
  EXPECT_EQ(events_.keysHeld, Names{"Up"});
  EXPECT_TRUE(events_.KeyUp("W"));
}

TEST_F(WindowTest, MouseButtonZeroIsThePrimaryPointer) {
  Mouse(SDL_MOUSEMOTION, 50, 60);
  Poll();
  EXPECT_EQ(events_.pointer.position, glm::vec2(50, 60));
  // Moving without a button updates the position but does not count as touching.
  EXPECT_FALSE(events_.pointer.down);

  Mouse(SDL_MOUSEBUTTONDOWN, 70, 80);
  Poll();
  EXPECT_TRUE(events_.pointer.pressed);
  EXPECT_TRUE(events_.pointer.down);
  EXPECT_EQ(events_.pointer.position, glm::vec2(70, 80));

  Mouse(SDL_MOUSEMOTION, 90, 100);
  Poll();
  // pressed marks just the frame of the press, while down lasts until the release.
  EXPECT_FALSE(events_.pointer.pressed);
  EXPECT_TRUE(events_.pointer.down);
  EXPECT_EQ(events_.pointer.position, glm::vec2(90, 100));

  Mouse(SDL_MOUSEBUTTONUP, 95, 105);
  Poll();
  EXPECT_TRUE(events_.pointer.released);
  EXPECT_FALSE(events_.pointer.down);

  // Other buttons, and the mouse copies SDL makes of touches, are not the pointer.
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
  // This is the left button again, so the touch id is the one thing that sets it apart. Counting
  // it would report a touch twice, as a finger and as a mouse.
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  Poll();
  EXPECT_FALSE(events_.pointer.pressed);
  EXPECT_FALSE(events_.pointer.down);

  // A click that starts and ends between two polls keeps both of its edges, although down is
  // already false at the end.
  Mouse(SDL_MOUSEBUTTONDOWN, 20, 30);
  Mouse(SDL_MOUSEBUTTONUP, 20, 30);
  Poll();
  EXPECT_TRUE(events_.pointer.pressed);
  EXPECT_TRUE(events_.pointer.released);
  EXPECT_FALSE(events_.pointer.down);
}

TEST_F(WindowTest, TheFirstFingerIsThePrimaryPointerInWindowPixels) {
  Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
  // Finger 8 lands while 7 is down, so the position stays at (160, 60) and does not jump to (288,
  // 216).
  Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
  Poll();
  EXPECT_TRUE(events_.pointer.pressed);
  EXPECT_EQ(events_.pointer.position, glm::vec2(0.5f * kWidth, 0.25f * kHeight));

  Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f);
  Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);  // a second finger neither moves nor lifts the pointer
  Finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
  Poll();
  EXPECT_TRUE(events_.pointer.down);
  EXPECT_FALSE(events_.pointer.released);
  // Finger 7 gives (80, 120); following finger 8 would have given (32, 24).
  EXPECT_EQ(events_.pointer.position, glm::vec2(0.25f * kWidth, 0.5f * kHeight));

  Finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
  Poll();
  EXPECT_TRUE(events_.pointer.released);
  EXPECT_FALSE(events_.pointer.down);
}

TEST_F(WindowTest, FocusChangesArriveInOrderAndOnlyWhenTheyChange) {
  // The steps run in sequence on one window, so each starts from the focus the step before left.
  // An empty changes list means that nothing may be reported.
  struct Step {
    std::vector<std::function<void()>> events;
    std::vector<bool> changes;
    bool hasFocus;
  };
  auto lost = [this] { WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); };
  auto gained = [this] { WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); };
  auto background = [this] { AppEvent(SDL_APP_WILLENTERBACKGROUND); };
  auto foreground = [this] { AppEvent(SDL_APP_DIDENTERFOREGROUND); };
  // The first step expects a loss, so the window has to count as focused from the start, even
  // though it is hidden. Its second event repeats a state already reported and adds nothing.
  const std::vector<Step> steps = {
      {{lost, background}, {false}, false},  // the phone way and the desktop way are one change
      {{foreground, gained}, {true}, true},
      {{lost, gained}, {false, true}, true},  // a quick switch away and back is still reported
      {{gained}, {}, true},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    for (const auto& push : steps[i].events) push();
    Poll();
    EXPECT_EQ(events_.focusChanges, steps[i].changes) << "step " << i;
    EXPECT_EQ(events_.hasFocus, steps[i].hasFocus) << "step " << i;
  }
}

TEST_F(WindowTest, ClosingTheWindowOrQuittingRequestsQuitOnce) {
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_TRUE(Poll().quitRequested);
  // No event was pushed in between, so the request must last for one poll.
  EXPECT_FALSE(Poll().quitRequested);
  AppEvent(SDL_QUIT);
  EXPECT_TRUE(Poll().quitRequested);
}

// Filled by the virtual pad's rumble callback through the userdata pointer, keeping the number of
// calls and the latest strengths.
struct RumbleLog {
  int calls = 0;
  Uint16 low = 0, high = 0;
};

TEST_F(WindowTest, AGamepadOpensDrivesTheStickRumblesAndCloses) {
  RumbleLog rumble;
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  desc.userdata = &rumble;
  desc.Rumble = [](void* user, Uint16 low, Uint16 high) -> int {
    auto* log = static_cast<RumbleLog*>(user);
    ++log->calls;
    log->low = low;
    log->high = high;
    return 0;
  };
  EXPECT_FALSE(window_->Rumble(100, 1.0f));  // nothing to rumble yet
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);

  Poll();
  ASSERT_TRUE(events_.gamepadOpened);
  EXPECT_TRUE(events_.gamepadConnected);
  EXPECT_TRUE(window_->hasGamepad());
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
  ASSERT_NE(joystick, nullptr);

  struct StickCase {
    Sint16 x, y;         // raw SDL axes (y grows downwards)
    glm::vec2 expected;  // the game's stick (y up)
  };
  const float afterDeadzone = (0.5f - 0.15f) / 0.85f;
  const std::vector<StickCase> sticks = {
      {0, 0, {0, 0}},
      {3276, 0, {0, 0}},  // 0.1 is inside the 0.15 deadzone
      {16384, 0, {afterDeadzone, 0}},
      {0, -32768, {0, 1}},                    // pushed away from the player is up
      {32767, 32767, {0.70711f, -0.70711f}},  // a corner is clamped to length 1
  };
  for (const StickCase& s : sticks) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, s.x), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, s.y), 0);
    Poll();
    EXPECT_NEAR(events_.stick.x, s.expected.x, 2e-3f) << s.x << ", " << s.y;
    EXPECT_NEAR(events_.stick.y, s.expected.y, 2e-3f) << s.x << ", " << s.y;
  }

  EXPECT_TRUE(window_->Rumble(150, 0.5f));
  EXPECT_EQ(rumble.calls, 1);
  EXPECT_NEAR(rumble.low, 32767, 1);
  EXPECT_EQ(rumble.high, rumble.low);

  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
  Poll();
  EXPECT_TRUE(events_.gamepadClosed);
  EXPECT_FALSE(events_.gamepadConnected);
  EXPECT_EQ(events_.stick, glm::vec2(0));
  EXPECT_FALSE(window_->Rumble(100, 1.0f));
}

TEST(WindowOpen, FailsWithOneLineWhenTheVideoDriverHasNoOpenGl) {
  const char* previous = std::getenv("SDL_VIDEODRIVER");
  // Copied because setenv may invalidate the text that getenv returned; afterwards previous is
  // just tested for null.
  const std::string saved = previous ? previous : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  engine::WindowDesc hidden;  // a visible window stops earlier, at the missing display
  hidden.visible = false;
  auto window = engine::Window::Open(hidden, &error);
  // Restored before the checks. A variable that was not set is removed again, not left empty.
  if (previous)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(window, nullptr);
  // rfind with position 0 matches at the very start only, so this tests the prefix; the next check
  // wants a reason after it.
  EXPECT_EQ(error.rfind("cannot open a window: ", 0), 0u) << error;
  EXPECT_GT(error.size(), std::string("cannot open a window: ").size());
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

}  // namespace

#pragma once
// Input: the keys, the primary pointer and the gamepad stick as the game sees them in one frame.
//
// What it guarantees. Every query answers for the current frame and for the whole of it: a key
// or the pointer that went down reads "down this frame" from the Input phase of that frame until
// the next frame's Input phase, and never in two frames; "up this frame" likewise. A tap shorter
// than a frame (down and up between two frames) still reads as down and up in the same frame.
// Scripted keys and pointer behave exactly like real ones, so scripts and tests drive the same
// code paths as a player.
//
// What it assumes. Whoever owns the platform (the window loop, the script runner, a test) calls
// `Feed` and the inject functions between frames; they take effect in the next frame's Input
// phase. Pointer positions are screen pixels, origin top-left, y down (window coordinates).
// The stick is x right, y up. Nothing here knows which library produced the state.
//
// The algorithm. Each Input phase takes the pending raw state (the last feed, plus every press
// and release event fed since the previous frame) and the scripted state, forms this frame's
// held sets, and compares them with last frame's to get the edges:
//   down = (held now and not held before) or pressed during the poll
//   up   = (held before and not held now) or released during the poll
// A scripted pointer, once pressed, owns the pointer until its release has been seen.
//
// The data. Key names are short strings ("W", "Space", "Escape", "Up"); single letters are
// kept upper case. A frame holds a handful of keys, so the sets are small vectors searched
// linearly.
//
//   engine::Input& input = world.Service<engine::Input>();
//   if (input.KeyDown("U")) ...;                 // debug key, once per press
//   if (input.pointerReleased()) ...;            // the finger came up this frame
//   engine::RawInput raw; raw.keysHeld = {"W"}; input.Feed(raw);   // the platform, per frame
//   input.TapKey("C");                           // a script: down next frame, up the one after
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/world.hpp"

namespace engine {

// What the platform collected since the previous frame.
struct RawInput {
  std::vector<std::string> keysHeld;      // held at the end of the poll
  std::vector<std::string> keysPressed;   // went down during the poll (no auto-repeat)
  std::vector<std::string> keysReleased;  // went up during the poll
  Vec2 pointerPosition{0.0f};             // screen pixels, y down
  bool pointerDown = false;               // held at the end of the poll
  bool pointerPressed = false;            // went down during the poll
  bool pointerReleased = false;           // went up during the poll
  Vec2 stick{0.0f};                       // gamepad left stick, x right, y up, length <= 1
};

class Input final : public WorldService {
 public:
  explicit Input(World& world);
  uint32_t Phases() const override { return PhaseBit(FramePhase::Input); }
  // After the script runner, before the UI and everything reading this frame's state.
  int Order() const override { return -20; }
  void OnPhase(FramePhase phase) override;

  // --- feeding (between frames) --------------------------------------------------------------
  // Held state replaces the previous feed; press and release events add up until the next frame.
  void Feed(const RawInput& raw);
  void SetScreenSize(Vec2 pixels) { screenSize_ = pixels; }

  // Scripted keys: held until released, or for exactly one frame with TapKey.
  void HoldKey(std::string_view name);
  void ReleaseKey(std::string_view name);
  void TapKey(std::string_view name);
  // A scripted primary pointer; it overrides the platform's from its press until its release.
  void PressPointer(Vec2 position);
  void MovePointer(Vec2 position);
  void ReleasePointer(std::optional<Vec2> position = std::nullopt);
  // The on-screen joystick's value from now on (x right, y up); nullopt gives it back to the
  // pointer and the keys.
  void SetScriptedJoystick(std::optional<Vec2> value) { scriptedJoystick_ = value; }
  std::optional<Vec2> scriptedJoystick() const { return scriptedJoystick_; }

  // --- queries (this frame) ------------------------------------------------------------------
  bool KeyDown(std::string_view name) const;  // went down this frame
  bool KeyHeld(std::string_view name) const;
  bool KeyUp(std::string_view name) const;  // went up this frame
  bool pointerPressed() const { return pointerPressed_; }
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerReleased() const { return pointerReleased_; }
  Vec2 pointerPosition() const { return pointerPosition_; }
  Vec2 stick() const { return stick_; }
  // Desktop walking: WASD or the arrows (normalized), else the gamepad stick.
  Vec2 MovementAxes() const;
  Vec2 screenSize() const { return screenSize_; }

  // "w" and "W" name the same key.
  static std::string NormalizeKey(std::string_view name);

 private:
  using KeySet = std::vector<std::string>;
  static bool Has(const KeySet& set, std::string_view name);
  static void Add(KeySet& set, std::string_view name);
  static void Remove(KeySet& set, std::string_view name);
  void UpdateKeys();
  void UpdatePointer();

  // Pending, written between frames.
  KeySet feedHeld_, feedPressed_, feedReleased_;
  Vec2 feedPointer_{0.0f};
  bool feedPointerDown_ = false, feedPointerPressed_ = false, feedPointerReleased_ = false;
  Vec2 feedStick_{0.0f};
  KeySet scriptHeld_, scriptTaps_;
  bool scriptPointerEngaged_ = false, scriptPointerDown_ = false;
  bool scriptPointerPressed_ = false, scriptPointerReleased_ = false;
  Vec2 scriptPointer_{0.0f};
  std::optional<Vec2> scriptedJoystick_;

  // This frame.
  KeySet held_, down_, up_, tapsHeld_;
  KeySet nextHeld_;  // last frame's held set after the swap; the next frame's is built in it
  bool pointerHeld_ = false, pointerPressed_ = false, pointerReleased_ = false;
  Vec2 pointerPosition_{0.0f};
  Vec2 stick_{0.0f};
  Vec2 screenSize_{1280.0f, 720.0f};
};

}  // namespace engine

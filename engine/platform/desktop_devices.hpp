#pragma once
// Sound and rumble on a desktop: the world's AudioSystem plays through SDL's audio device, and
// its Haptics rumble the window's gamepad.
//
// Guarantees. OpenDesktopDevices never fails. When an audio device opens, the game's clips are
// synthesized once (then overridden by any "<name>.wav" of `wavFolder`), a Mixer plays them and a
// MixerOutput over it becomes the AudioSystem's output. When none opens (no sound card, SDL's
// ALSA fallback failing), one warning says why and the world stays silent; the plays are still
// recorded by the AudioSystem as in a headless run. With a window, Haptics::rumble rumbles the
// window's open gamepad (SDL_GameControllerRumble); the window follows hot-plugging, so a pad
// connected later rumbles too, and with no pad a vibration is only recorded. Destroying the
// result restores silence and an empty rumble, then closes the device.
//
// Threads. The mixer is driven from the main thread (through the AudioSystem) and pulled on
// SDL's audio callback thread. The hand-off is the Mixer's own mutex, not SDL_LockAudioDevice:
// that lock is held only while one side copies the mixer's small table of voice requests
// (a few dozen slots), never while samples are mixed, so a play on the main thread never waits
// out a whole callback and the callback never waits for game code. Mixing does not allocate.
//
// Assumes. One world and one window per process; the result is destroyed before both (make it
// after the window, in the same scope). Main thread only.
//
//   auto window = engine::Window::Open(desc, &why);
//   auto devices = engine::OpenDesktopDevices(world, window.get());
#include <memory>
#include <string>

namespace engine {

class World;
class Window;

class DesktopDevices {
 public:
  ~DesktopDevices();
  DesktopDevices(const DesktopDevices&) = delete;
  DesktopDevices& operator=(const DesktopDevices&) = delete;

  bool hasSound() const;   // an audio device is open and plays the world's sounds
  bool hasRumble() const;  // Haptics::rumble is set (a window was given)

 private:
  friend std::unique_ptr<DesktopDevices> OpenDesktopDevices(World&, Window*, const std::string&);
  struct Impl;
  explicit DesktopDevices(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// `window` may be null (no rumble). `wavFolder` may be empty or missing (synthesized clips only).
std::unique_ptr<DesktopDevices> OpenDesktopDevices(World& world, Window* window,
                                                   const std::string& wavFolder = {});

}  // namespace engine

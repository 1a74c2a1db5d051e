#include "engine/platform/desktop_devices.hpp"

#include <spdlog/spdlog.h>

#include "engine/audio/clip_library.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/world.hpp"
#include "engine/fx/audio_system.hpp"
#include "engine/fx/haptics.hpp"
#include "engine/fx/mixer_output.hpp"
#include "engine/platform/audio_device.hpp"
#include "engine/platform/window.hpp"

namespace engine {

namespace {
// Vibrations are short taps (tens of milliseconds), felt best on both motors near full power.
constexpr float kRumbleStrength = 0.8f;
}  // namespace

struct DesktopDevices::Impl {
  World& world;
  // Declared before the device so they are destroyed after it: the callback reads them.
  ClipLibrary clips;
  Mixer mixer{MixerSettings{.sampleRate = AudioDevice::kSampleRate}};
  std::unique_ptr<AudioDevice> device;
  const AudioOutput* installed = nullptr;
  bool rumbleSet = false;

  explicit Impl(World& w) : world(w) {}

  ~Impl() {
    // Silence first, so nothing on the main thread reaches the mixer once the device is gone.
    if (AudioSystem* audio = world.FindService<AudioSystem>();
        audio && installed && audio->output() == installed)
      audio->SetOutput(nullptr);
    if (Haptics* haptics = world.FindService<Haptics>(); haptics && rumbleSet) haptics->rumble = nullptr;
    device.reset();  // SDL waits for a running callback to return
  }
};

DesktopDevices::DesktopDevices(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DesktopDevices::~DesktopDevices() = default;

bool DesktopDevices::hasSound() const { return impl_->device != nullptr; }
bool DesktopDevices::hasRumble() const { return impl_->rumbleSet; }

std::unique_ptr<DesktopDevices> OpenDesktopDevices(World& world, Window* window,
                                                   const std::string& wavFolder) {
  auto impl = std::make_unique<DesktopDevices::Impl>(world);
  Mixer* mixer = &impl->mixer;
  std::string why;
  // The device may call back at once: it mixes silence until the output below is installed.
  impl->device = AudioDevice::Open([mixer](float* out, int frames) { mixer->Mix(out, frames); }, &why);
  if (impl->device) {
    impl->clips = ClipLibrary::Synthesized();
    if (!wavFolder.empty())
      for (const std::string& error : impl->clips.LoadFolder(wavFolder)) spdlog::warn("{}", error);
    auto output = std::make_unique<MixerOutput>(impl->mixer, impl->clips);
    impl->installed = output.get();
    world.Service<AudioSystem>().SetOutput(std::move(output));
  } else {
    spdlog::warn("{}; the game plays on silent", why);
  }
  if (window != nullptr) {
    world.Service<Haptics>().rumble = [window](int ms) { window->Rumble(ms, kRumbleStrength); };
    impl->rumbleSet = true;
  }
  return std::unique_ptr<DesktopDevices>(new DesktopDevices(std::move(impl)));
}

}  // namespace engine

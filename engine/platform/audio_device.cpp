#include "engine/platform/audio_device.hpp"

#include <cstring>

#include <SDL.h>
#include <dlfcn.h>

namespace engine {

namespace {

extern "C" void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card, SDL's ALSA backend fails (SDL_GetError says why, and the
// caller logs that one line) but libasound first prints its own eight lines of configuration
// errors to stderr. Its handler is process-wide and only ever prints; point it at nothing.
void QuietAlsa() {
#ifndef __EMSCRIPTEN__  // no ALSA in a browser, and dlopen aborts there
  static const bool done = [] {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);  // kept: SDL loads the same one
    if (alsa == nullptr) return false;
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(&IgnoreAlsaMessage);
    return true;
  }();
  (void)done;
#endif
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(Mixer mixer, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = "no sound: " + why;
    return std::unique_ptr<AudioDevice>();
  };
  if (!mixer) return fail("no mixer given");
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why);
  }
  std::unique_ptr<AudioDevice> device(new AudioDevice());
  device->mixer_ = std::move(mixer);

  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;  // about 21 ms: short enough for footsteps, long enough for software mixing
  want.callback = &AudioDevice::Callback;
  want.userdata = device.get();
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts, so the mixer always sees float stereo at 48 kHz.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why);
  }
  device->device_ = id;
  device->sampleRate_ = have.freq;
  SDL_PauseAudioDevice(id, 0);
  return device;
}

AudioDevice::~AudioDevice() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioDevice::SetPaused(bool paused) { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }
void AudioDevice::Lock() { SDL_LockAudioDevice(device_); }
void AudioDevice::Unlock() { SDL_UnlockAudioDevice(device_); }

void AudioDevice::Callback(void* self, unsigned char* stream, int bytes) {
  std::memset(stream, 0, static_cast<size_t>(bytes));
  auto* device = static_cast<AudioDevice*>(self);
  const int frames = bytes / static_cast<int>(sizeof(float) * kChannels);
  device->mixer_(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine

#pragma once
// The sound output: one SDL audio device, float32 stereo at 48 kHz, fed by a mixer callback.
//
// Guarantees: Open returns a playing device or null with a one-line reason; a machine without a
// sound card (SDL falls back to ALSA and fails) gets null, and the game carries on silent. The
// mixer is called on SDL's audio thread with a zeroed buffer of `frames` interleaved stereo
// frames (2 * frames floats) to add into; it is never called after the device is destroyed.
//
// Assumes: the mixer only reads state that the game thread changes under Lock()/Unlock(), or
// state that is safe to read concurrently.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class AudioDevice {
 public:
  using Mixer = std::function<void(float* out, int frames)>;

  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;

  static std::unique_ptr<AudioDevice> Open(Mixer mixer, std::string* error);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  int sampleRate() const { return sampleRate_; }
  // Silences the output without closing the device (the app going to the background).
  void SetPaused(bool paused);
  // Keeps the mixer from running while the game thread edits what it reads.
  void Lock();
  void Unlock();

 private:
  AudioDevice() = default;
  static void Callback(void* self, unsigned char* stream, int bytes);

  std::uint32_t device_ = 0;
  int sampleRate_ = kSampleRate;
  Mixer mixer_;
};

}  // namespace engine

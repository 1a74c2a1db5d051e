#pragma once
// Where sounds go. The effects module only names clips; the app adapts its mixer (or anything
// else that can play a named clip) to this. Main thread only.
#include <cstdint>
#include <string>

namespace engine {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Starts `clip` from its beginning; returns a voice id, 0 when nothing plays (unknown clip,
  // no free voice).
  virtual uint64_t Play(const std::string& clip, float volume, float pitch, bool loop) = 0;
  // Unknown or finished ids are ignored.
  virtual void Stop(uint64_t id) = 0;
  virtual bool IsPlaying(uint64_t id) const = 0;
  // Changes a playing voice's volume (a volume setting moved while music plays); an output that
  // cannot leaves the voice as it is.
  virtual void SetVolume(uint64_t id, float volume) {
    (void)id;
    (void)volume;
  }
};

}  // namespace engine

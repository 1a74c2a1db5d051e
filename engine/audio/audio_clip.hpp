#pragma once
// A sound as the mixer reads it: mono float samples in [-1, 1] at a known rate. Synthesized clips
// are 48 kHz; a clip loaded from a file keeps the file's rate and the mixer resamples it.
#include <string>
#include <vector>

namespace engine {

inline constexpr int kAudioSampleRate = 48000;

struct AudioClip {
  std::string name;
  std::vector<float> samples;
  int sampleRate = kAudioSampleRate;
  // Made to repeat: the last sample runs into the first without a jump.
  bool loopable = false;

  int frames() const { return static_cast<int>(samples.size()); }
  float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
  bool empty() const { return samples.empty(); }
};

}  // namespace engine

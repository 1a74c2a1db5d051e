#pragma once
// Software mixer: the engine's sound, with no device and no scene graph behind it.
//
// Guarantees. The main thread starts, stops and adjusts voices; one audio thread (SDL's callback,
// or the test itself) pulls stereo frames with Mix(). Either side may run at any time: the lock
// between them guards only a small table of voice requests and is held for a copy of that table,
// never while samples are mixed. Output stays within [-1, 1] however many voices sum. A stopped
// or stolen voice fades out over 5 ms instead of clicking. A voice id carries a generation, so an
// id whose voice ended or was stolen reads as not playing and ignores later calls.
//
// Assumptions. A clip outlives every voice playing it (clips live in a ClipLibrary for the whole
// run). Only one thread calls Mix(); the device is closed before the mixer is destroyed. Mixing
// never allocates, so it is safe on a real-time thread.
//
// Algorithm. Each Mix() first copies the requests (new voices, stops, volume, pitch, master
// volume) into the audio thread's own voices, then mixes in blocks of 256 frames into a mono bus:
// every voice reads its clip at a fractional position advanced by pitch x clip rate / output rate
// (linear interpolation; a looping voice wraps onto its first sample). Volume changes ramp so they
// do not zipper. The bus goes through master volume, a peak limiter (1 ms attack,
// 150 ms release, threshold 0.8) and a soft clipper that bends the rare overshoot under 1.0, then
// to both channels. Last, voices that ran off their clip are reported back, which is when
// IsPlaying() turns false. When every slot is busy, Play() steals the oldest non-looping voice;
// loops (engine hums, ambience) are never stolen, since their owner expects them on until it stops
// them, so with every slot looping the new play is refused.
//
// Data. Two arrays of the same length (the voice cap): `slots_`, the main thread's requests and
// what it knows of each voice, guarded by `mutex_`; `voices_`, the audio thread's playback state.
// `tails_` holds fading copies of stopped or stolen voices so a slot can be reused at once.
//
// Headless runs need no device: call Mix() on a scratch buffer if voices should advance and end.
// The mixer keeps no log of what it played: the world's AudioSystem records each play once, with
// its frame, before it reaches any output.
//
//   engine::Mixer mixer;
//   engine::VoiceId hum = mixer.Play(*library.Find("engine"), 0.4f, 1.0f, /*loop=*/true);
//   mixer.SetPitch(hum, 1.0f + speed * 0.02f);
//   mixer.Play(*library.Find("pop"));
//   // device callback, opened as AUDIO_F32 stereo at sampleRate(): 8 bytes a frame
//   //   static_cast<engine::Mixer*>(user)->Mix(reinterpret_cast<float*>(stream), len / 8);
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

struct VoiceId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0: no voice (a refused play)
  // As every engine id: `if (voice)` names a voice, `!voice` none (a refused play).
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(VoiceId, VoiceId) = default;
};

struct MixerSettings {
  int sampleRate = kAudioSampleRate;  // of the output
  int maxVoices = 32;
};

class Mixer {
 public:
  static constexpr float kMaxVolume = 4.0f;
  static constexpr float kMinPitch = 1.0f / 16.0f;
  static constexpr float kMaxPitch = 16.0f;
  static constexpr float kLimiterThreshold = 0.8f;
  static constexpr float kFadeSeconds = 0.005f;

  explicit Mixer(MixerSettings settings = {});

  // Main thread. Volume is clamped to [0, kMaxVolume]; pitch to [kMinPitch, kMaxPitch] (NaN: 1).
  // Returns an invalid id for an empty clip or when every slot holds a loop.
  VoiceId Play(const AudioClip& clip, float volume = 1.0f, float pitch = 1.0f, bool loop = false);
  void Stop(VoiceId voice);
  void StopAll();
  void SetVolume(VoiceId voice, float volume);
  void SetPitch(VoiceId voice, float pitch);
  bool IsPlaying(VoiceId voice) const;
  int PlayingCount() const;
  void SetMasterVolume(float volume);
  float masterVolume() const;
  int sampleRate() const { return sampleRate_; }
  int maxVoices() const { return static_cast<int>(voices_.size()); }

  // Audio thread: fills `frames` interleaved stereo frames (2 x frames floats).
  void Mix(float* interleavedStereo, int frames);

 private:
  // What the main thread asked for. `restart` tells the audio thread a new voice begins here.
  struct Slot {
    const float* samples = nullptr;
    int frames = 0;
    float rateRatio = 1;  // clip rate / output rate
    float volume = 1;
    float pitch = 1;
    std::uint64_t order = 0;  // play counter, to find the oldest
    std::uint32_t generation = 0;
    bool active = false;
    bool loop = false;
    bool restart = false;
  };
  struct Voice {
    const float* samples = nullptr;
    int frames = 0;
    double position = 0;  // in clip samples
    double step = 1;      // clip samples per output frame
    float gain = 0;
    float targetGain = 0;
    std::uint32_t generation = 0;
    bool loop = false;
    bool live = false;
    bool fading = false;  // ends when its gain reaches zero
  };

  int PickSlot() const;
  Slot* Find(VoiceId voice);
  const Slot* Find(VoiceId voice) const;
  void SyncRequests();
  void ReportEnded();
  void ToTail(Voice& voice);
  void MixVoice(Voice& voice, float* bus, int frames) const;
  float Limit(float x);

  int sampleRate_;
  float rampStep_;  // gain change per frame
  float attackCoef_;
  float releaseCoef_;

  mutable std::mutex mutex_;
  std::vector<Slot> slots_;  // guarded by mutex_
  float master_ = 1;         // guarded by mutex_
  std::uint64_t playCounter_ = 0;

  // Audio thread only.
  std::vector<Voice> voices_;
  std::vector<Voice> tails_;
  std::vector<std::uint8_t> ended_;
  float masterGain_ = 1;
  float masterTarget_ = 1;
  float envelope_ = 0;
};

}  // namespace engine

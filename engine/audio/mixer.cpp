/*
 * Turns requests from one thread into limited stereo samples pulled by another. The request
 * methods only edit slots under the lock, and nothing is heard of them until the next Mix(), which
 * runs SyncRequests(), mixes block by block, then runs ReportEnded(). Slot i and voice i belong
 * together, and their generations tell whether both still mean the same play. Mixing runs between
 * the two locked steps, so a request made meanwhile waits for the following call.
 */
#include "engine/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int kBlock = 256;
constexpr float kLimiterAttackSeconds = 0.001f;
constexpr float kLimiterReleaseSeconds = 0.150f;
constexpr float kClipKnee = 0.8f;

// NaN fails the comparison and so becomes 0, like a negative volume.
float SanitizeVolume(float volume) { return volume > 0 ? std::min(volume, Mixer::kMaxVolume) : 0.0f; }

// NaN needs its own test because std::clamp would hand it back, and it would then spoil the
// voice's position.
float SanitizePitch(float pitch) {
  if (std::isnan(pitch)) return 1.0f;
  return std::clamp(pitch, Mixer::kMinPitch, Mixer::kMaxPitch);
}

// Stops exactly on the target instead of stepping past it, so a ramp settles and a fade can be
// tested against zero.
float MoveTowards(float value, float target, float maxStep) {
  if (value < target) return std::min(value + maxStep, target);
  return std::max(value - maxStep, target);
}

// Identity below the knee, then a tanh shoulder with matching slope that never reaches 1.
float SoftClip(float x) {
  // For example 1.0 gives 0.8 + 0.2 * tanh(1), about 0.95.
  float a = std::fabs(x);
  if (a <= kClipKnee) return x;
  float bent = kClipKnee + (1.0f - kClipKnee) * std::tanh((a - kClipKnee) / (1.0f - kClipKnee));
  return std::copysign(bent, x);
}

// Share of the remaining distance covered per sample, so about 63% of a jump is covered after
// `seconds`. At 48 kHz, 1 ms gives about 0.021.
float OnePoleCoef(float seconds, int sampleRate) { return 1.0f - std::exp(-1.0f / (seconds * sampleRate)); }

}  // namespace

// The other three values are computed from sampleRate_, so it must stay declared before them. At
// 48 kHz the ramp step is 1/240, so a gain change of 1.0 takes 240 frames.
Mixer::Mixer(MixerSettings settings)
    : sampleRate_(std::max(settings.sampleRate, 1)),
      rampStep_(1.0f / (kFadeSeconds * sampleRate_)),
      attackCoef_(OnePoleCoef(kLimiterAttackSeconds, sampleRate_)),
      releaseCoef_(OnePoleCoef(kLimiterReleaseSeconds, sampleRate_)) {
  const auto count = static_cast<std::size_t>(std::max(settings.maxVoices, 1));
  slots_.resize(count);
  voices_.resize(count);
  tails_.resize(count);
  ended_.resize(count);
}

// ---- main thread ----

int Mixer::PickSlot() const {
  // Takes the first free slot, else the non-looping one with the lowest play order; -1 means every
  // slot holds a loop. The caller holds the lock.
  int oldest = -1;
  for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
    const Slot& slot = slots_[i];
    if (!slot.active) return i;
    if (!slot.loop && (oldest < 0 || slot.order < slots_[oldest].order)) oldest = i;
  }
  return oldest;
}

// The caller holds the lock and must keep it while using the pointer. A matching slot number is
// not enough: after a reuse the generation differs, so the old id finds nothing.
Mixer::Slot* Mixer::Find(VoiceId voice) {
  if (!voice || voice.slot >= slots_.size()) return nullptr;
  Slot& slot = slots_[voice.slot];
  return slot.active && slot.generation == voice.generation ? &slot : nullptr;
}

const Mixer::Slot* Mixer::Find(VoiceId voice) const { return const_cast<Mixer*>(this)->Find(voice); }

VoiceId Mixer::Play(const AudioClip& clip, float volume, float pitch, bool loop) {
  if (clip.empty() || clip.sampleRate <= 0) return {};
  std::lock_guard lock(mutex_);
  int index = PickSlot();
  if (index < 0) return {};
  Slot& slot = slots_[index];
  // Wraps to 1, not 0, because 0 marks an id without a voice.
  slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
  slot.samples = clip.samples.data();
  slot.frames = clip.frames();
  slot.rateRatio = static_cast<float>(clip.sampleRate) / static_cast<float>(sampleRate_);
  slot.volume = SanitizeVolume(volume);
  slot.pitch = SanitizePitch(pitch);
  slot.order = ++playCounter_;
  slot.active = true;
  slot.loop = loop;
  // Makes the next SyncRequests() begin from the first sample, even if the slot's previous voice
  // is still sounding.
  slot.restart = true;
  return {static_cast<std::uint32_t>(index), slot.generation};
}

void Mixer::Stop(VoiceId voice) {
  std::lock_guard lock(mutex_);
  // Frees the slot for Play() at once; the sound itself fades later, as a tail, from the next
  // Mix() on.
  if (Slot* slot = Find(voice)) slot->active = false;
}

void Mixer::StopAll() {
  std::lock_guard lock(mutex_);
  for (Slot& slot : slots_) slot.active = false;
}

void Mixer::SetVolume(VoiceId voice, float volume) {
  std::lock_guard lock(mutex_);
  if (Slot* slot = Find(voice)) slot->volume = SanitizeVolume(volume);
}

void Mixer::SetPitch(VoiceId voice, float pitch) {
  std::lock_guard lock(mutex_);
  if (Slot* slot = Find(voice)) slot->pitch = SanitizePitch(pitch);
}

bool Mixer::IsPlaying(VoiceId voice) const {
  std::lock_guard lock(mutex_);
  return Find(voice) != nullptr;
}

int Mixer::PlayingCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.active; }));
}

void Mixer::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_ = SanitizeVolume(volume);
}

float Mixer::masterVolume() const {
  std::lock_guard lock(mutex_);
  return master_;
}

// ---- audio thread ----

void Mixer::ToTail(Voice& voice) {
  // Cleared before the search, so the voice gives up its place even when no tail is free. The copy
  // keeps position and gain, so the fade carries on from where the sound was.
  voice.live = false;
  for (Voice& tail : tails_) {
    if (tail.live) continue;
    tail = voice;
    tail.live = true;
    tail.fading = true;
    tail.targetGain = 0;
    return;
  }
  // Every tail busy (a burst of stops): this one is cut, the rarest and least audible case.
}

void Mixer::SyncRequests() {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    Voice& voice = voices_[i];
    // The old voice moves to a tail before its place is overwritten. If Stop() came before this
    // sync, the old voice still fades but the new one does not start. Of several plays in one slot
    // since the last sync, only the latest is heard.
    if (slot.restart) {
      if (voice.live) ToTail(voice);
      slot.restart = false;
      if (slot.active) {
        voice = Voice{};
        voice.samples = slot.samples;
        voice.frames = slot.frames;
        voice.generation = slot.generation;
        voice.loop = slot.loop;
        voice.gain = slot.volume;  // full level at once: clips start from silence themselves
        voice.live = true;
      }
    } else if (voice.live && (!slot.active || voice.generation != slot.generation)) {
      ToTail(voice);
    }
    if (voice.live) {
      voice.targetGain = slot.volume;
      // Clip samples per output frame: pitch 2 with a 24 kHz clip on a 48 kHz output gives 2 * 0.5
      // = 1. Unlike volume, a new pitch applies without a ramp.
      voice.step = static_cast<double>(slot.pitch) * slot.rateRatio;
    }
  }
  masterTarget_ = master_;
}

void Mixer::ReportEnded() {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!ended_[i]) continue;
    // Cleared whoever owns the slot now, so an old mark cannot end a later play.
    ended_[i] = 0;
    Slot& slot = slots_[i];
    // A newer play may already own the slot (its generation is higher): it plays on.
    if (slot.generation == voices_[i].generation) slot.active = false;
  }
}

// Adds into the bus, so the caller clears it first. On entry the position is below the clip
// length, and each frame either restores that or ends the voice, which keeps the index in range.
void Mixer::MixVoice(Voice& voice, float* bus, int frames) const {
  const float* samples = voice.samples;
  const int count = voice.frames;
  const double length = count;
  for (int i = 0; i < frames; ++i) {
    const int index = static_cast<int>(voice.position);
    const float frac = static_cast<float>(voice.position - index);
    const float a = samples[index];
    // After the last sample a loop blends towards its first one, a one-shot towards silence.
    const float b = index + 1 < count ? samples[index + 1] : (voice.loop ? samples[0] : 0.0f);
    voice.gain = MoveTowards(voice.gain, voice.targetGain, rampStep_);
    bus[i] += (a + (b - a) * frac) * voice.gain;
    voice.position += voice.step;
    if (voice.position >= length) {
      if (!voice.loop) {
        voice.live = false;  // ends on the frame that read its last sample, so IsPlaying is exact
        return;
      }
      // One step can exceed a short loop, so subtracting the length once might not do: with length
      // 3, position 10.5 wraps to 1.5.
      voice.position = std::fmod(voice.position, length);
    }
    // Only fading voices end here; one merely set to volume 0 keeps advancing and can be turned up
    // again.
    if (voice.fading && voice.gain <= 0) {
      voice.live = false;
      return;
    }
  }
}

float Mixer::Limit(float x) {
  if (!std::isfinite(x)) x = 0;  // one bad sample must not poison the envelope for good
  const float level = std::fabs(x);
  // Rises quickly and falls slowly, so gain drops soon after a peak and recovers gently. An
  // envelope of 1.6 halves the sample; what slips through during the attack is left to SoftClip().
  envelope_ += (level - envelope_) * (level > envelope_ ? attackCoef_ : releaseCoef_);
  if (envelope_ < 1e-9f) envelope_ = 0;  // keep silence out of denormals
  if (envelope_ > kLimiterThreshold) x *= kLimiterThreshold / envelope_;
  return SoftClip(x);
}

void Mixer::Mix(float* interleavedStereo, int frames) {
  if (interleavedStereo == nullptr || frames <= 0) return;
  SyncRequests();
  float bus[kBlock];
  for (int done = 0; done < frames; done += kBlock) {
    // 1000 frames are mixed as 256, 256, 256 and 232.
    const int n = std::min(kBlock, frames - done);
    std::fill(bus, bus + n, 0.0f);
    for (std::size_t v = 0; v < voices_.size(); ++v) {
      Voice& voice = voices_[v];
      if (!voice.live) continue;
      MixVoice(voice, bus, n);
      // Marked here and reported after the last block, so the lock is not taken while mixing.
      if (!voice.live) ended_[v] = 1;
    }
    // Tails have no slot, so their end is not reported.
    for (Voice& tail : tails_)
      if (tail.live) MixVoice(tail, bus, n);
    float* out = interleavedStereo + 2 * done;
    for (int i = 0; i < n; ++i) {
      masterGain_ = MoveTowards(masterGain_, masterTarget_, rampStep_);
      const float y = Limit(bus[i] * masterGain_);
      out[2 * i] = y;
      out[2 * i + 1] = y;
    }
  }
  ReportEnded();
}

}  // namespace engine

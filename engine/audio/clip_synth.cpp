#include "engine/audio/clip_synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr float kRate = static_cast<float>(kAudioSampleRate);
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPiF = 3.14159265358979323846f;
// At 48 kHz this is 144 samples at each end.
constexpr float kEdgeFadeSeconds = 0.003f;
// Additive waves stop below this so nothing aliases and nothing gets shrill.
constexpr float kHarmonicCeilingHz = 9000.0f;

using Buffer = std::vector<float>;

// Rounds instead of truncating, so a float product just under a whole number does not lose a
// frame; 0.05 s gives 2400.
int ToFrames(float seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// Amplitude decibels: 0 gives 1, -6 about 0.5 and -20 gives 0.1.
float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

// Note frequencies used below, equal temperament from A4 = 440 Hz.
constexpr float kG4 = 392.00f, kB4 = 493.88f, kC5 = 523.25f, kE5 = 659.26f, kG5 = 783.99f, kB5 = 987.77f,
                kC6 = 1046.50f, kD6 = 1174.66f, kE6 = 1318.51f, kG6 = 1567.98f, kA6 = 1760.00f,
                kC7 = 2093.00f, kD7 = 2349.32f, kA3 = 220.00f, kE3 = 164.81f, kD3 = 146.83f;

// ---- building blocks ----

struct Envelope {
  float attack = 0.003f;  // linear rise, seconds
  float decay = 0.1f;     // exponential time constant towards sustain, seconds
  float sustain = 0.0f;   // level held until release
  float release = 0.03f;  // linear fall to zero after the hold, seconds
};

// Level at `t` seconds into a layer held for `hold` seconds; zero from hold + release on.
float EnvelopeAt(const Envelope& e, float t, float hold) {
  if (t < 0) return 0;
  // A linear rise to 1, then an exponential fall towards sustain. With attack 0.002, decay 0.035
  // and sustain 0, the level at 0.037 s is exp(-1), about 0.37. An attack of 0 never reaches the
  // division, because t is not negative here.
  float v = t < e.attack
                ? t / e.attack
                : e.sustain + (1.0f - e.sustain) * std::exp(-(t - e.attack) / std::max(e.decay, 1e-4f));
  // The release scales whatever level the curve has at that time, so nothing jumps at the end of
  // the hold. With a release of 0.03, the factor is 0.5 at 0.015 s past the hold.
  if (t > hold) v *= std::max(0.0f, 1.0f - (t - hold) / std::max(e.release, 1e-4f));
  return v;
}

enum class Wave { kSine, kTriangle, kSquare, kSaw };

// One oscillator layer. The recipes fill it with designated initializers, which must follow
// declaration order, so reordering the fields breaks them.
struct Tone {
  float at = 0;        // start, seconds into the clip
  float hold = 0.05f;  // seconds before the release starts
  float freq = 440;    // Hz
  float freqEnd = 0;   // glide target in Hz (0: no glide)
  float glide = 0;     // seconds the glide takes (0: the hold)
  Wave wave = Wave::kSine;
  int harmonics = 7;  // for the additive waves
  float gain = 1;
  Envelope env;
  float vibratoHz = 0;
  float vibratoDepth = 0;  // fraction of the frequency
};

// Band-limited additive wave at phase `phase` (radians) for a fundamental of `freq`.
float WaveAt(Wave wave, int harmonics, float phase, float freq) {
  if (wave == Wave::kSine) return std::sin(phase);
  // Harmonics above the ceiling are dropped, but the fundamental stays. At 1760 Hz, 9000 / 1760
  // leaves 5 of 7 requested harmonics. `freq` must be above zero.
  const int limit = std::max(1, std::min(harmonics, static_cast<int>(kHarmonicCeilingHz / freq)));
  float sum = 0;
  for (int k = 1; k <= limit; ++k) {
    switch (wave) {
      case Wave::kTriangle:
        if (k % 2 == 1)
          sum += ((k / 2) % 2 == 0 ? 1.0f : -1.0f) * std::sin(k * phase) / static_cast<float>(k * k);
        break;
      case Wave::kSquare:
        if (k % 2 == 1) sum += std::sin(k * phase) / static_cast<float>(k);
        break;
      case Wave::kSaw:
        sum += std::sin(k * phase) / static_cast<float>(k);
        break;
      case Wave::kSine:
        break;
    }
  }
  return sum;
}

// Only lengthens, and fills with zeros, so that layers can be mixed in with += and may start
// beyond the current end.
Buffer& Grow(Buffer& out, int frames) {
  if (static_cast<int>(out.size()) < frames) out.resize(static_cast<std::size_t>(frames), 0.0f);
  return out;
}

// Mixes one layer in by accumulating phase: each sample advances it by that sample's own
// frequency, which keeps the wave continuous through glides and vibrato. Taking the sine of
// frequency times time would bend the pitch wrongly. `tone.at` must not be negative, because it
// becomes a buffer index.
void AddTone(Buffer& out, const Tone& tone) {
  const int start = ToFrames(tone.at);
  const int length = ToFrames(tone.hold + tone.env.release);
  Grow(out, start + length);
  const float glide = tone.glide > 0 ? tone.glide : tone.hold;
  const float ratio = tone.freqEnd > 0 ? tone.freqEnd / tone.freq : 1.0f;
  double phase = 0;
  for (int i = 0; i < length; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The glide is geometric, so equal times cover equal musical intervals. From 380 to 920 Hz in
    // 0.04 s, it passes about 591 Hz at 0.02 s and stays at 920 once the glide is over. Without a
    // target the ratio is 1 and the pitch is constant.
    float freq = tone.freq * std::pow(ratio, std::min(t / glide, 1.0f));
    if (tone.vibratoHz > 0) freq *= 1.0f + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoHz * t);
    out[start + i] += tone.gain * EnvelopeAt(tone.env, t, tone.hold) *
                      WaveAt(tone.wave, tone.harmonics, static_cast<float>(phase), freq);
    phase += kTwoPi * freq / kRate;
    // Keeps the phase small, so its conversion to float stays precise. Removing a full turn
    // changes no harmonic, as each is a whole multiple. One subtraction is enough while the
    // frequency is below the sample rate.
    if (phase > kTwoPi) phase -= kTwoPi;
  }
}

// xorshift32: the same noise on every run and every machine.
class Rng {
 public:
  // Xorshift can never leave a state of zero, so a zero seed is replaced.
  explicit Rng(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
  float Next() {  // in [-1, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The upper 24 bits fit a float exactly: 0 maps to -1, and 2^24 - 1 to just under 1.
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

enum class Filter { kLowPass, kBandPass, kHighPass };

// Topology-preserving state-variable filter: stays stable while its cutoff moves every sample.
class Svf {
 public:
  // Filters one sample and updates the two stored states, so an object serves a single signal, fed
  // in order. The mode selects only which output is returned; the state update is the same for all
  // three. `q` must not be zero, and a higher one narrows the band.
  float Process(float x, Filter mode, float cutoff, float q) {
    // The tangent runs off to infinity at half the sample rate, so the cutoff is capped at 0.45 x
    // 48000 = 21600 Hz.
    const float g = std::tan(kPiF * std::min(cutoff, 0.45f * kRate) / kRate);
    const float k = 1.0f / q;
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    const float v3 = x - ic2_;
    const float v1 = a1 * ic1_ + a2 * v3;
    const float v2 = ic2_ + a2 * ic1_ + a3 * v3;
    // Update the states last: v1 and v2 above must both be worked out from the previous sample's
    // values.
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    switch (mode) {
      case Filter::kLowPass:
        return v2;
      case Filter::kBandPass:
        return k * v1;  // a gain of one at the centre
      case Filter::kHighPass:
        return x - k * v1 - v2;
    }
    return v2;
  }

 private:
  float ic1_ = 0;
  float ic2_ = 0;
};

// One layer of filtered noise. Layers with the same seed draw the same random sequence, so give
// each its own if they are to sound independent.
struct Noise {
  float at = 0;
  float hold = 0.05f;
  Filter filter = Filter::kBandPass;
  float cutoff = 1000;  // Hz
  float cutoffEnd = 0;  // glide target over the whole layer (0: fixed)
  float q = 0.7f;
  float gain = 1;
  Envelope env;
  std::uint32_t seed = 1;
};

void AddNoise(Buffer& out, const Noise& noise) {
  const int start = ToFrames(noise.at);
  const int length = ToFrames(noise.hold + noise.env.release);
  Grow(out, start + length);
  const float ratio = noise.cutoffEnd > 0 ? noise.cutoffEnd / noise.cutoff : 1.0f;
  Rng rng(noise.seed);
  Svf filter;
  for (int i = 0; i < length; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Reaches 1 on the last sample, so the cutoff sweep covers hold and release together, whereas
    // a tone's glide ends with the hold by default. The max avoids dividing by zero for a layer of
    // one sample.
    const float u = static_cast<float>(i) / static_cast<float>(std::max(length - 1, 1));
    // Geometric like the pitch glide: from 1300 to 650 Hz the midpoint is about 919 Hz.
    const float cutoff = noise.cutoff * std::pow(ratio, u);
    out[start + i] += noise.gain * EnvelopeAt(noise.env, t, noise.hold) *
                      filter.Process(rng.Next(), noise.filter, cutoff, noise.q);
  }
}

// A struck bell-like note: a few partials, the upper ones dying first.
void AddChime(Buffer& out, float at, float freq, float gain, float ring) {
  struct Partial {
    float ratio, level, decay;
  };
  // Multipliers for frequency, gain and decay time. A note of 987.77 Hz with a ring of 0.55 s puts
  // the last partial near 4109 Hz, with a decay of 0.55 x 0.35 x 0.2 = 0.0385 s. Its ratio of 4.16
  // is not a whole number, which adds the metallic edge.
  constexpr std::array<Partial, 4> kPartials{
      {{1.0f, 1.0f, 1.0f}, {2.0f, 0.45f, 0.55f}, {3.0f, 0.2f, 0.3f}, {4.16f, 0.12f, 0.2f}}};
  for (const Partial& p : kPartials) {
    AddTone(out, {.at = at,
                  .hold = ring,
                  .freq = freq * p.ratio,
                  .gain = gain * p.level,
                  .env = {.attack = 0.0015f, .decay = ring * 0.35f * p.decay, .release = ring * 0.4f}});
  }
}

float Peak(const Buffer& b) {
  float peak = 0;
  for (float s : b) peak = std::max(peak, std::fabs(s));
  return peak;
}

// Adds `layer` at `start` with its peak scaled to `peak`.
void AddScaled(Buffer& out, const Buffer& layer, int start, float peak) {
  const float layerPeak = Peak(layer);
  // A silent layer has no peak to scale by; 0 / 0 would fill the buffer with NaN.
  if (layerPeak <= 0) return;
  Grow(out, start + static_cast<int>(layer.size()));
  for (std::size_t i = 0; i < layer.size(); ++i) out[start + i] += layer[i] * peak / layerPeak;
}

// Fades both ends and scales the loudest sample to `peakDb`.
AudioClip Finish(std::string name, Buffer samples, float peakDb, bool loopable = false) {
  const int n = static_cast<int>(samples.size());
  // A loop is left unfaded, since fades would be heard as a dip at each wrap.
  if (!loopable) {
    // Half the length is the limit, so the two fades cannot overlap in a very short clip.
    const int fade = std::min(ToFrames(kEdgeFadeSeconds), n / 2);
    for (int i = 0; i < fade; ++i) {
      // A raised cosine: 0 on the outermost sample, 0.5 halfway through the fade and close to 1 at
      // its inner end.
      const float w = 0.5f - 0.5f * std::cos(kPiF * static_cast<float>(i) / static_cast<float>(fade));
      samples[i] *= w;
      samples[n - 1 - i] *= w;
    }
  }
  // Measured after the fades, because they may have lowered the loudest sample. A target of -6 dB
  // then puts the peak at about 0.5 whatever the layers add up to, and a silent buffer stays as it
  // is.
  const float peak = Peak(samples);
  if (peak > 0) {
    const float scale = DbToGain(peakDb) / peak;
    for (float& s : samples) s *= scale;
  }
  AudioClip clip;
  clip.name = std::move(name);
  clip.samples = std::move(samples);
  clip.loopable = loopable;
  return clip;
}

// ---- the sounds ----

AudioClip Pop() {
  Buffer b;
  // The glide is 0.01 s shorter than the hold, so the tone settles on 920 Hz before it is
  // released.
  AddTone(b, {.hold = 0.05f,
              .freq = 380,
              .freqEnd = 920,
              .glide = 0.04f,
              .env = {.attack = 0.002f, .decay = 0.035f, .release = 0.03f}});
  // Both ends are double those of the tone above and the glide time is the same, so this layer
  // stays exactly one octave higher all the way.
  AddTone(b, {.hold = 0.04f,
              .freq = 760,
              .freqEnd = 1840,
              .glide = 0.04f,
              .gain = 0.2f,
              .env = {.attack = 0.002f, .decay = 0.02f, .release = 0.02f}});
  AddNoise(b, {.hold = 0.004f,
               .cutoff = 3000,
               .q = 1.0f,
               .gain = 0.15f,
               .env = {.attack = 0.0005f, .decay = 0.003f, .release = 0.004f},
               .seed = 11});
  return Finish("pop", std::move(b), -6);
}

// A triangle slides down over a low sine that falls a full octave, with dull noise for the impact.
// No glide time is given, so each slide lasts as long as its layer's hold.
AudioClip Drop() {
  Buffer b;
  AddTone(b, {.hold = 0.09f,
              .freq = 520,
              .freqEnd = 220,
              .wave = Wave::kTriangle,
              .env = {.attack = 0.002f, .decay = 0.05f, .release = 0.04f}});
  AddTone(b, {.hold = 0.07f,
              .freq = 140,
              .freqEnd = 70,
              .gain = 0.7f,
              .env = {.attack = 0.002f, .decay = 0.045f, .release = 0.04f}});
  AddNoise(b, {.hold = 0.02f,
               .filter = Filter::kLowPass,
               .cutoff = 1200,
               .gain = 0.25f,
               .env = {.attack = 0.001f, .decay = 0.015f, .release = 0.02f},
               .seed = 12});
  return Finish("drop", std::move(b), -7);
}

// A bill landing on a pile: papery and soft, with the faintest glint so it still reads as money.
AudioClip Coin() {
  Buffer b;
  AddNoise(b, {.hold = 0.045f,
               .cutoff = 1300,
               .cutoffEnd = 650,
               .q = 0.9f,
               .env = {.attack = 0.003f, .decay = 0.03f, .release = 0.035f},
               .seed = 21});
  AddNoise(b, {.hold = 0.025f,
               .filter = Filter::kLowPass,
               .cutoff = 500,
               .gain = 0.7f,
               .env = {.attack = 0.002f, .decay = 0.02f, .release = 0.025f},
               .seed = 22});
  AddTone(b, {.at = 0.004f,
              .hold = 0.05f,
              .freq = 2400,
              .freqEnd = 2300,
              .gain = 0.12f,
              .env = {.attack = 0.002f, .decay = 0.04f, .release = 0.04f}});
  return Finish("coin", std::move(b), -9);
}

// A short noise tick and two chimes a fourth apart. The second starts at 0.085 s while the first,
// held for 0.55 s, still rings, so they overlap.
AudioClip Cash() {
  Buffer b;
  AddNoise(b, {.hold = 0.012f,
               .cutoff = 4000,
               .q = 1.2f,
               .gain = 0.25f,
               .env = {.attack = 0.001f, .decay = 0.01f, .release = 0.015f},
               .seed = 31});
  AddChime(b, 0.0f, kB5, 1.0f, 0.55f);
  AddChime(b, 0.085f, kE6, 0.9f, 0.65f);
  return Finish("cash", std::move(b), -6);
}

// Air past the ear: band-passed noise whose centre and level rise and fall together.
AudioClip Whoosh() {
  const int n = ToFrames(0.38f);
  Buffer b(static_cast<std::size_t>(n), 0.0f);
  Rng rng(41);
  Svf low, high, tame;
  for (int i = 0; i < n; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(n - 1);
    // The sine peaks where u^0.8 = 0.5, which is u = 0.42, or about 0.16 s into the clip.
    const float shape = std::sin(kPiF * std::pow(u, 0.8f));  // peaks a little before the middle
    // Sweeps from 250 Hz at the ends to 250 x 4 = 1000 Hz at the peak.
    const float centre = 250.0f * std::pow(4.0f, shape);
    const float x = rng.Next();
    // Both filters must get the same noise sample, but each needs its own object because it
    // carries its own state.
    const float band = low.Process(x, Filter::kBandPass, centre, 1.3f) +
                       0.4f * high.Process(x, Filter::kBandPass, centre * 1.6f, 2.0f);
    b[i] = tame.Process(band, Filter::kLowPass, 2500, 0.7f) * shape * shape;
  }
  return Finish("whoosh", std::move(b), -8);
}

AudioClip Build() {
  Buffer b;
  AddTone(b, {.hold = 0.04f,
              .freq = 190,
              .freqEnd = 120,
              .gain = 0.5f,
              .env = {.attack = 0.002f, .decay = 0.035f, .release = 0.04f}});
  // A C major arpeggio. Notes start 0.07 s apart and the first three last 0.12 + 0.1 = 0.22 s, so
  // they run into each other; the last is held longer. Each is doubled by a quiet sine an octave
  // up.
  const std::array<float, 4> notes{kC5, kE5, kG5, kC6};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const bool last = i + 1 == notes.size();
    const float at = 0.07f * static_cast<float>(i);
    const Envelope env{.attack = 0.004f, .decay = last ? 0.3f : 0.16f, .release = last ? 0.18f : 0.1f};
    AddTone(b,
            {.at = at, .hold = last ? 0.3f : 0.12f, .freq = notes[i], .wave = Wave::kTriangle, .env = env});
    AddTone(b, {.at = at, .hold = last ? 0.3f : 0.12f, .freq = notes[i] * 2, .gain = 0.25f, .env = env});
  }
  return Finish("build", std::move(b), -6);
}

// Two pick-up notes into a held major chord, soft brass: saw harmonics falling off fast.
AudioClip LevelUp() {
  Buffer b;
  const Envelope pickup{.attack = 0.006f, .decay = 0.08f, .sustain = 0.5f, .release = 0.04f};
  // Each pick-up note lasts 0.11 s with its release, so it overlaps by 0.02 s what follows it 0.09
  // s later.
  AddTone(b, {.at = 0.0f,
              .hold = 0.07f,
              .freq = kE5,
              .wave = Wave::kSaw,
              .harmonics = 5,
              .gain = 0.6f,
              .env = pickup});
  AddTone(b, {.at = 0.09f,
              .hold = 0.07f,
              .freq = kG5,
              .wave = Wave::kSaw,
              .harmonics = 5,
              .gain = 0.6f,
              .env = pickup});
  const Envelope chord{.attack = 0.012f, .decay = 0.25f, .sustain = 0.45f, .release = 0.28f};
  for (float f : {kC5, kE5, kG5}) {
    AddTone(b, {.at = 0.18f,
                .hold = 0.45f,
                .freq = f,
                .wave = Wave::kSaw,
                .harmonics = 5,
                .gain = 0.45f,
                .env = chord,
                .vibratoHz = 5.5f,
                .vibratoDepth = 0.003f});
  }
  // The chord's root an octave up, as a plain sine. It shares the vibrato of the other notes, so
  // the chord wavers as one: a depth of 0.003 moves this note by about 3 Hz.
  AddTone(b, {.at = 0.18f,
              .hold = 0.45f,
              .freq = kC6,
              .gain = 0.3f,
              .env = chord,
              .vibratoHz = 5.5f,
              .vibratoDepth = 0.003f});
  return Finish("levelUp", std::move(b), -6);
}

// The sweep takes 0.16 s, while the chime and the hiss start at 0.15 s, so the rise leads into
// them without a gap.
AudioClip Upgrade() {
  Buffer b;
  AddTone(b, {.hold = 0.16f,
              .freq = 600,
              .freqEnd = 1400,
              .wave = Wave::kTriangle,
              .env = {.attack = 0.01f, .decay = 0.2f, .sustain = 0.3f, .release = 0.05f}});
  AddChime(b, 0.15f, kA6, 0.8f, 0.35f);
  AddNoise(b, {.at = 0.15f,
               .hold = 0.15f,
               .filter = Filter::kHighPass,
               .cutoff = 6000,
               .gain = 0.06f,
               .env = {.attack = 0.005f, .decay = 0.1f, .release = 0.1f},
               .seed = 81});
  return Finish("upgrade", std::move(b), -6);
}

// A falling thump with two short noises on top. The tone lasts longest, 0.04 + 0.035 = 0.075 s,
// and so sets the clip's length.
AudioClip Step() {
  Buffer b;
  AddTone(b, {.hold = 0.04f,
              .freq = 220,
              .freqEnd = 110,
              .env = {.attack = 0.002f, .decay = 0.025f, .release = 0.035f}});
  AddNoise(b, {.hold = 0.02f,
               .cutoff = 420,
               .q = 0.9f,
               .gain = 0.9f,
               .env = {.attack = 0.002f, .decay = 0.015f, .release = 0.025f},
               .seed = 91});
  AddNoise(b, {.hold = 0.01f,
               .filter = Filter::kLowPass,
               .cutoff = 1200,
               .gain = 0.2f,
               .env = {.attack = 0.001f, .decay = 0.008f, .release = 0.015f},
               .seed = 92});
  return Finish("step", std::move(b), -10);
}

// A body landing on a seat, then the frame settling: a low thud and a short stick-slip creak
// (a slowing train of tiny impulses ringing two wood resonances).
AudioClip Chair() {
  Buffer b;
  AddTone(b, {.hold = 0.07f,
              .freq = 200,
              .freqEnd = 95,
              .env = {.attack = 0.003f, .decay = 0.05f, .release = 0.05f}});
  AddNoise(b, {.hold = 0.02f,
               .filter = Filter::kLowPass,
               .cutoff = 600,
               .gain = 0.4f,
               .env = {.attack = 0.002f, .decay = 0.02f, .release = 0.02f},
               .seed = 101});
  AddNoise(b, {.hold = 0.03f,
               .cutoff = 450,
               .q = 0.9f,
               .gain = 0.6f,
               .env = {.attack = 0.002f, .decay = 0.025f, .release = 0.03f},
               .seed = 103});
  const int start = ToFrames(0.06f);
  const int n = ToFrames(0.24f);
  Buffer creak(static_cast<std::size_t>(n), 0.0f);
  Svf wood1, wood2;
  Rng rng(102);
  float phase = 0;
  for (int i = 0; i < n; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(n - 1);
    // The rate falls from about 95 to 45 impulses per second, with up to 6 of jitter either way.
    const float rate = 95.0f - 50.0f * u + 6.0f * rng.Next();
    phase += rate / kRate;
    float impulse = 0;
    if (phase >= 1.0f) {
      // Subtract instead of resetting to zero: the fraction left over carries into the next
      // interval, so the average rate stays right.
      phase -= 1.0f;
      impulse = 1.0f;
    }
    const float env = std::sin(kPiF * u) * (1.0f - 0.5f * u);
    // The filters run on every sample, not just on impulses, because the ringing between impulses
    // is their state dying away.
    creak[i] = env * (wood1.Process(impulse, Filter::kBandPass, 1100, 7) +
                      0.6f * wood2.Process(impulse, Filter::kBandPass, 2300, 9));
  }
  // Impulses through narrow resonances come out tiny: set the creak by its peak, well under the thud.
  AddScaled(b, creak, start, 0.5f * Peak(b));
  return Finish("chair", std::move(b), -8);
}

// A splash from a rinse hose: noise whose brightness drains away, with a few bubbles.
AudioClip Wash() {
  Buffer b;
  AddNoise(b, {.hold = 0.45f,
               .filter = Filter::kLowPass,
               .cutoff = 3500,
               .cutoffEnd = 800,
               .q = 0.8f,
               .env = {.attack = 0.025f, .decay = 0.2f, .sustain = 0.35f, .release = 0.28f},
               .seed = 111});
  AddNoise(b, {.at = 0.01f,
               .hold = 0.3f,
               .cutoff = 1400,
               .cutoffEnd = 900,
               .q = 2.0f,
               .gain = 0.5f,
               .env = {.attack = 0.02f, .decay = 0.15f, .sustain = 0.2f, .release = 0.2f},
               .seed = 112});
  Rng rng(113);
  for (int i = 0; i < 7; ++i) {
    // The jitter is at most 0.03 s, so the first bubble starts no earlier than 0.02 s and no index
    // goes negative. At 0.08 s apart, the bubbles also stay in order.
    const float at = 0.05f + 0.08f * static_cast<float>(i) + 0.03f * rng.Next();
    // Between 350 and 850 Hz. Start and pitch draw from the same generator in turn, so swapping
    // these two lines changes the sound.
    const float f = 600.0f + 250.0f * rng.Next();
    AddTone(b, {.at = at,
                .hold = 0.02f,
                .freq = f,
                .freqEnd = f * 1.7f,
                .gain = 0.2f * (1.0f - 0.1f * static_cast<float>(i)),
                .env = {.attack = 0.002f, .decay = 0.015f, .release = 0.015f}});
  }
  return Finish("wash", std::move(b), -8);
}

// Two snips: the hiss of blades sliding and a short metallic ring as they meet.
AudioClip Cut() {
  Buffer b;
  for (int s = 0; s < 2; ++s) {
    const float at = 0.16f * static_cast<float>(s);
    const auto seed = static_cast<std::uint32_t>(121 + s);
    AddNoise(b, {.at = at,
                 .hold = 0.03f,
                 .cutoff = 4500,
                 .q = 0.9f,
                 .gain = 0.3f,
                 .env = {.attack = 0.02f, .decay = 0.05f, .sustain = 0.5f, .release = 0.004f},
                 .seed = seed});
    // The hiss ends 0.03 + 0.004 = 0.034 s after it starts, so the ring comes in just as it is cut
    // off.
    const float hit = at + 0.032f;
    for (auto [f, g] : {std::pair{3150.0f, 0.35f}, {4730.0f, 0.2f}, {6200.0f, 0.07f}}) {
      AddTone(b, {.at = hit,
                  .hold = 0.03f,
                  .freq = f,
                  .gain = g,
                  .env = {.attack = 0.0005f, .decay = 0.018f, .release = 0.03f}});
    }
    AddTone(b, {.at = hit,
                .hold = 0.01f,
                .freq = 900,
                .gain = 0.3f,
                .env = {.attack = 0.0005f, .decay = 0.008f, .release = 0.01f}});
  }
  return Finish("cut", std::move(b), -9);
}

AudioClip Nails() {
  Buffer b;
  Rng rng(131);
  for (int i = 0; i < 4; ++i) {
    // The last 0.008 offsets the lowest jitter of -0.008. Without it the first tap could start
    // before zero and index in front of the buffer.
    const float at = 0.075f * static_cast<float>(i) + 0.008f * rng.Next() + 0.008f;
    // Varies each tap by up to 6 percent, between 2068 and 2332 Hz.
    const float f = 2200.0f * (1.0f + 0.06f * rng.Next());
    AddNoise(b, {.at = at,
                 .hold = 0.002f,
                 .cutoff = 3500,
                 .q = 1.5f,
                 .env = {.attack = 0.0003f, .decay = 0.003f, .release = 0.004f},
                 .seed = static_cast<std::uint32_t>(132 + i)});
    AddTone(b, {.at = at,
                .hold = 0.006f,
                .freq = f,
                .gain = 0.3f,
                .env = {.attack = 0.0005f, .decay = 0.008f, .release = 0.01f}});
  }
  return Finish("nails", std::move(b), -10);
}

// A sine slipping from 1500 to 1200 Hz with a brief tone and hiss at its front; the whole clip is
// over in 0.032 s.
AudioClip Click() {
  Buffer b;
  AddTone(b, {.hold = 0.012f,
              .freq = 1500,
              .freqEnd = 1200,
              .glide = 0.01f,
              .env = {.attack = 0.0005f, .decay = 0.01f, .release = 0.02f}});
  AddTone(b, {.hold = 0.006f,
              .freq = 3000,
              .gain = 0.25f,
              .env = {.attack = 0.0005f, .decay = 0.004f, .release = 0.008f}});
  AddNoise(b, {.hold = 0.002f,
               .filter = Filter::kHighPass,
               .cutoff = 4000,
               .gain = 0.2f,
               .env = {.attack = 0.0003f, .decay = 0.002f, .release = 0.003f},
               .seed = 141});
  return Finish("click", std::move(b), -8);
}

// "Can't": two low, dull pulses stepping down, square harmonics cut early so it hums, not rasps.
AudioClip Full() {
  Buffer b;
  const Envelope env{.attack = 0.008f, .decay = 0.12f, .sustain = 0.6f, .release = 0.04f};
  // This pulse is over at 0.14 s and the next starts at 0.16 s; the short gap makes them two
  // separate pulses.
  AddTone(b, {.hold = 0.1f, .freq = kE3, .wave = Wave::kSquare, .harmonics = 5, .env = env});
  AddTone(b, {.at = 0.16f, .hold = 0.12f, .freq = kD3, .wave = Wave::kSquare, .harmonics = 5, .env = env});
  // Plain sines an octave below the two pulses, sharing their times and envelope.
  AddTone(b, {.hold = 0.1f, .freq = kE3 / 2, .gain = 0.25f, .env = env});
  AddTone(b, {.at = 0.16f, .hold = 0.12f, .freq = kD3 / 2, .gain = 0.25f, .env = env});
  return Finish("full", std::move(b), -10);
}

// Glitter: a quick rising run of pentatonic pings over a breath of air.
AudioClip Spawn() {
  Buffer b;
  const std::array<float, 7> notes{kC6, kD6, kE6, kG6, kA6, kC7, kD7};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // Each note lasts 0.2 s but the next follows after 0.035 s, so several sound together while
    // the gain drops from 1 to 0.52 on the seventh.
    const float at = 0.035f * static_cast<float>(i);
    const float g = 1.0f - 0.08f * static_cast<float>(i);
    const Envelope env{.attack = 0.002f, .decay = 0.07f, .release = 0.1f};
    AddTone(b, {.at = at, .hold = 0.1f, .freq = notes[i], .gain = g, .env = env});
    // Slightly above a true octave, so it beats against the note and shimmers.
    AddTone(b, {.at = at, .hold = 0.06f, .freq = notes[i] * 2.01f, .gain = 0.2f * g, .env = env});
  }
  AddNoise(b, {.hold = 0.25f,
               .filter = Filter::kHighPass,
               .cutoff = 6000,
               .gain = 0.08f,
               .env = {.attack = 0.03f, .decay = 0.12f, .release = 0.1f},
               .seed = 161});
  return Finish("spawn", std::move(b), -8);
}

// One second of idle hum that loops seamlessly: every component is a sine with a whole number of
// cycles in the loop and zero phase, so the wave starts and ends at zero and wraps onto itself.
// The mixer's pitch follows the car's speed.
AudioClip EngineHum() {
  const int n = kAudioSampleRate;
  Buffer b(static_cast<std::size_t>(n), 0.0f);
  constexpr int kFundamental = 40;  // Hz, whole cycles per loop; even harmonics carry the firing pulse
  Rng rng(171);
  struct Partial {
    float freq, level;
  };
  std::vector<Partial> partials;
  // Runs to k = 49, which is 1960 Hz.
  for (int k = 1; k * kFundamental < 2000; ++k) {
    const float f = static_cast<float>(k * kFundamental);
    // Falls with k, and faster once past about 700 Hz. With the two adjustments below, k = 1 ends
    // near 0.5 and k = 2 near 1.02, so 80 Hz outweighs the fundamental.
    float level = 1.0f / std::pow(static_cast<float>(k), 0.8f) / (1.0f + (f / 700.0f) * (f / 700.0f));
    if (k % 2 == 0 && k <= 8) level *= 1.8f;
    if (k == 1) level *= 0.5f;                         // a phone speaker plays nothing at 40 Hz anyway
    const float sign = rng.Next() < 0 ? -1.0f : 1.0f;  // scattered signs keep the sum from spiking
    partials.push_back({f, sign * level});
  }
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    float sum = 0;
    for (const Partial& p : partials) sum += p.level * std::sin(kTwoPi * p.freq * t);
    // A slow pulse of 15 percent at 6 Hz. Six is also a whole number of cycles per loop; a
    // fractional rate would leave a step at the wrap.
    const float chug = 1.0f + 0.15f * std::sin(kTwoPi * 6.0f * t);
    b[i] = sum * chug;
  }
  return Finish("engine", std::move(b), -10, /*loopable=*/true);
}

// A friendly double toot: two soft saw tones a major third apart.
AudioClip Horn() {
  Buffer b;
  const Envelope env{.attack = 0.012f, .decay = 0.1f, .sustain = 0.75f, .release = 0.045f};
  // Each toot lasts 0.11 + 0.045 = 0.155 s, which leaves 0.015 s of silence before the second at
  // 0.17 s.
  for (float at : {0.0f, 0.17f}) {
    AddTone(
        b,
        {.at = at, .hold = 0.11f, .freq = kG4, .wave = Wave::kSaw, .harmonics = 6, .gain = 0.5f, .env = env});
    AddTone(b, {.at = at,
                .hold = 0.11f,
                .freq = kB4,
                .wave = Wave::kSaw,
                .harmonics = 6,
                .gain = 0.45f,
                .env = env});
    AddTone(b, {.at = at, .hold = 0.11f, .freq = kA3, .gain = 0.2f, .env = env});
  }
  return Finish("horn", std::move(b), -7);
}

// A key tap: a tick of bright noise over a short knock, soft enough to repeat a dozen times a
// second while the guide's words type out.
AudioClip Type() {
  Buffer b;
  AddNoise(b, {.hold = 0.004f,
               .filter = Filter::kHighPass,
               .cutoff = 2500,
               .gain = 0.5f,
               .env = {.attack = 0.0005f, .decay = 0.004f, .release = 0.006f},
               .seed = 181});
  AddTone(b, {.hold = 0.01f,
              .freq = 700,
              .freqEnd = 520,
              .env = {.attack = 0.0005f, .decay = 0.008f, .release = 0.012f}});
  return Finish("type", std::move(b), -12);
}

float Midi(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// What spills past a loop's end is added back onto its start, so a loop of notes with long tails
// wraps with every tail still sounding and no jump.
void FoldTails(Buffer& b, int loopFrames) {
  Grow(b, loopFrames);
  for (std::size_t i = static_cast<std::size_t>(loopFrames); i < b.size(); ++i) b[i % loopFrames] += b[i];
  b.resize(static_cast<std::size_t>(loopFrames));
}

// A quiet loop under the whole session: four bars of soft pads (C, Am, F, G) with a low root and
// a plucked arpeggio, at 90 beats a minute. Kept low and mellow, it is heard for hours.
AudioClip Music() {
  constexpr float kBeat = 60.0f / 90.0f;
  constexpr int kBars = 4;
  const std::array<std::array<int, 3>, kBars> chords{
      {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}};
  Buffer b;
  for (int bar = 0; bar < kBars; ++bar) {
    const float start = 4.0f * kBeat * static_cast<float>(bar);
    for (int note : chords[bar])
      AddTone(b, {.at = start,
                  .hold = 4.0f * kBeat - 0.2f,
                  .freq = Midi(note),
                  .wave = Wave::kTriangle,
                  .harmonics = 3,
                  .gain = 0.22f,
                  .env = {.attack = 0.35f, .decay = 1.2f, .sustain = 0.6f, .release = 0.8f},
                  .vibratoHz = 4.5f,
                  .vibratoDepth = 0.002f});
    for (int beat : {0, 2})
      AddTone(b, {.at = start + kBeat * static_cast<float>(beat),
                  .hold = 1.2f * kBeat,
                  .freq = Midi(chords[bar][0] - 12),
                  .gain = 0.35f,
                  .env = {.attack = 0.01f, .decay = 0.5f, .sustain = 0.2f, .release = 0.3f}});
    const std::array<int, 8> pattern{0, 1, 2, 1, 0, 1, 2, 1};
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      const float at = start + 0.5f * kBeat * static_cast<float>(i);
      const float f = Midi(chords[bar][pattern[i]] + 12);
      const Envelope pluck{.attack = 0.004f, .decay = 0.22f, .release = 0.25f};
      AddTone(b, {.at = at, .hold = 0.3f, .freq = f, .gain = 0.16f, .env = pluck});
      AddTone(b, {.at = at, .hold = 0.2f, .freq = 2.0f * f, .gain = 0.04f, .env = pluck});
    }
  }
  FoldTails(b, ToFrames(4.0f * kBeat * kBars));
  return Finish("music", std::move(b), -12, /*loopable=*/true);
}

// The room: a low air-conditioning rumble that breathes slowly and far-off chatter (noise in the
// voice band, swelling in syllable-length bumps). The last half second crossfades into the first,
// so the loop has no seam.
AudioClip Ambience() {
  const int loop = ToFrames(8.0f), fade = ToFrames(0.5f), n = loop + fade;
  Buffer b(static_cast<std::size_t>(n), 0.0f);
  Rng rng(191), bumps(192);
  Svf rumble, voice, tame;
  float brown = 0, bump = 0, bumpTarget = 0;
  int nextBump = 0;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    brown = 0.995f * brown + 0.05f * rng.Next();
    const float air =
        rumble.Process(brown, Filter::kLowPass, 350, 0.7f) * (0.85f + 0.15f * std::sin(kTwoPi * t / 4.0f));
    if (i >= nextBump) {
      bumpTarget = bumps.Next() > 0.1f ? 0.5f + 0.5f * std::fabs(bumps.Next()) : 0.0f;
      nextBump = i + ToFrames(0.12f + 0.1f * std::fabs(bumps.Next()));
    }
    bump += (bumpTarget - bump) * 0.0015f;
    const float chatter = voice.Process(rng.Next(), Filter::kBandPass, 550, 1.6f) * bump;
    b[i] = tame.Process(air + 0.35f * chatter, Filter::kLowPass, 1800, 0.7f);
  }
  for (int i = 0; i < fade; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(fade);
    b[i] = b[loop + i] * (1.0f - w) + b[i] * w;
  }
  b.resize(static_cast<std::size_t>(loop));
  return Finish("ambience", std::move(b), -12, /*loopable=*/true);
}

struct Recipe {
  std::string_view name;
  AudioClip (*make)();
};

constexpr std::array<Recipe, 21> kRecipes{{
    {"pop", Pop},           {"drop", Drop},        {"coin", Coin},       {"cash", Cash},   {"whoosh", Whoosh},
    {"build", Build},       {"levelUp", LevelUp},  {"upgrade", Upgrade}, {"step", Step},   {"chair", Chair},
    {"wash", Wash},         {"cut", Cut},          {"nails", Nails},     {"click", Click}, {"full", Full},
    {"spawn", Spawn},       {"engine", EngineHum}, {"horn", Horn},       {"type", Type},   {"music", Music},
    {"ambience", Ambience},
}};

// Derived from kRecipes at compile time, so the two lists cannot drift apart.
constexpr std::array<std::string_view, kRecipes.size()> kNames = [] {
  std::array<std::string_view, kRecipes.size()> names{};
  for (std::size_t i = 0; i < kRecipes.size(); ++i) names[i] = kRecipes[i].name;
  return names;
}();

}  // namespace

// The span views static data and stays valid for the whole run.
std::span<const std::string_view> SynthesizedClipNames() { return kNames; }

// Computes the clip afresh on each call, so keep the result instead of asking again. The name must
// match exactly, including case; an unknown one gives nullopt.
std::optional<AudioClip> SynthesizeClip(std::string_view name) {
  for (const Recipe& recipe : kRecipes)
    if (recipe.name == name) return recipe.make();
  return std::nullopt;
}

}  // namespace engine

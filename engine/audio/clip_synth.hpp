#pragma once
// The game's sounds, synthesized at start-up so the build ships no audio files.
//
// Guarantees. Every name in SynthesizedClipNames() gives a mono 48 kHz clip that starts and ends
// at silence (short raised-cosine fades), or for a loop a waveform that wraps from its last sample
// to its first without a jump (tails folded back onto the start, or a crossfade), peaks between -12 and -6
// dBFS (sounds that repeat in quick bursts, like footsteps and bills, sit lower) and is the same, sample for
// sample, on every run: noise comes from a seeded generator, never from the clock.
//
// Algorithm. Each sound is a few layers added into one buffer: tones (sine or band-limited
// additive triangle, square and saw, with an exponential pitch glide and optional vibrato) and
// noise bursts (white noise through a state-variable low-, band- or high-pass filter whose cutoff
// glides). Every layer has an envelope: linear attack, exponential decay towards a sustain level,
// linear release to exactly zero. The result is faded at both ends and normalized to its peak.
// The palette stays soft on purpose: low-passed noise, few harmonics, no long high sustained
// tones, since most of these play hundreds of times an hour.
#include <optional>
#include <span>
#include <string_view>

#include "engine/audio/audio_clip.hpp"

namespace engine {

// "pop", "drop", "coin", "cash", "whoosh", "build", "levelUp", "upgrade", "step", "chair",
// "wash", "cut", "nails", "click", "full", "spawn", "engine" (loopable), "horn", "type",
// "music" and "ambience" (loopable, several seconds long, meant to play quietly under the rest).
std::span<const std::string_view> SynthesizedClipNames();
// std::nullopt for a name we cannot make.
std::optional<AudioClip> SynthesizeClip(std::string_view name);

}  // namespace engine

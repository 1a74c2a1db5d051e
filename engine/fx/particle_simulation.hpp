#pragma once
// Effects: particles, sounds and rumble, the feedback the game gives without touching its rules.
//
// Guarantees. Every enabled ParticleEffect is stepped once per frame in the animation phase, in
// the order the effects were enabled, with the game's delta time; an effect that deactivates or
// destroys its object as it stops does so inside that step, and effects enabled during the step
// start on the next frame. Every particle play is recorded by its object's name and frame (as are
// sounds in AudioSystem and vibrations in Haptics) so headless runs and tests can check what was
// shown, heard and felt. Nothing here reads the wall clock or an unseeded random source.
//
// Assumptions. Main thread only. Effects tell the service when they are enabled and disabled
// (their own hooks do); the renderer pulls particles after the step (CollectParticles).
//
// Algorithm. A list of handles in enable order. A disable during the step only blanks its entry;
// blanks are swept after the step, so the index loop never skips or repeats an effect. Each play
// takes the next seed of a counter, so the same sequence of plays gives the same particles.
//
// Data. The effect handles, the play log and the seed counter. Particles live in their effects.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/fx/particle_effect.hpp"

namespace engine {

struct ParticlePlay {
  std::string_view object;  // name of the effect's object (as it was when it played)
  uint64_t frame = 0;
};

class ParticleSimulation final : public WorldService {
 public:
  explicit ParticleSimulation(World& world) : WorldService(world) {}
  uint32_t Phases() const override { return PhaseBit(FramePhase::Animation); }
  int Order() const override { return 10; }
  void OnPhase(FramePhase) override { Step(world().time.deltaTime); }

  void Step(float dt);
  // Appends the particles of every effect, world space, for drawing.
  void CollectParticles(std::vector<LiveParticle>& out) const;
  int effectCount() const;

  // Plays are counted by the effect's object name while this is on, and the last kPlayLog of them
  // kept in order. A session plays effects for ever: the log is bounded and, once it has filled,
  // recording a play allocates nothing (the names are kept once each, with their counts).
  static constexpr size_t kPlayLog = 1024;
  bool recording = true;
  const std::vector<ParticlePlay>& recordedPlays() const { return plays_; }
  int PlayCount(const std::string& objectName) const;
  void ClearRecorded() {
    plays_.clear();
    for (auto& [name, count] : playCounts_) count = 0;
  }

  // From the effects themselves.
  void Add(ParticleEffect& effect) { effects_.emplace_back(&effect); }
  void Remove(ParticleEffect& effect);
  void RecordPlay(const ParticleEffect& effect);
  uint32_t NextSeed() { return ++seed_; }

 private:
  std::vector<Ref<ParticleEffect>> effects_;
  std::vector<ParticlePlay> plays_;
  std::unordered_map<std::string, int> playCounts_;  // its keys are what the plays' names view
  uint32_t seed_ = 0x5a17;
  bool stepping_ = false;
  bool hasBlanks_ = false;
};

}  // namespace engine

#pragma once
// A burst or stream of small camera-facing particles (dust, sparkles, money confetti).
//
// Lifetime of a play: Play() starts the emission clock; the burst leaves at the first simulation
// step and `rateOverTime` particles per second follow until `duration` has passed (a looping
// effect restarts its clock and bursts again instead). The effect is playing until its emission
// is over and its last particle has died; then `stopAction` runs once (deactivate or destroy its
// object). Stop() ends the emission at once: isPlaying() turns false, live particles finish
// their lives, then the stop action runs. Play() while playing restarts the clock and bursts
// again; particles already out keep flying. Deactivating the object clears everything without a
// stop action; with `playOnAwake` every activation plays.
//
// Particles are emitted at the object's position into a cone around its up axis and fall with
// `gravity` x 9.81 units/s^2. In local space (the default) they move with the object, so an
// effect parented to a carried item travels with it. The ParticleSimulation service steps every
// enabled effect in the animation phase with the game's delta time; the renderer reads them with
// CollectParticles. Randomness comes from a seed handed out per play, so runs repeat exactly.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class ParticleStopAction : uint8_t { None, Deactivate, Destroy };

// One particle as the renderer draws it: a round billboard.
struct LiveParticle {
  Vec3 position{0.0f};  // world
  float size = 0.2f;    // diameter, world units
  Color color{1.0f};
};

class ParticleEffect : public Component {
 public:
  float duration = 1.0f;  // seconds of emission per play (per loop when looping)
  bool looping = false;
  bool playOnAwake = true;
  ParticleStopAction stopAction = ParticleStopAction::None;
  int burstCount = 10;        // at the start of each play and each loop
  float rateOverTime = 0.0f;  // particles per second while emitting
  float startSpeed = 2.0f;
  float startSize = 0.2f;
  Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
  float startLifetime = 1.0f;
  float gravity = 0.0f;     // multiples of 9.81 units/s^2, downwards
  float coneAngle = 25.0f;  // degrees around the object's up; 180 sprays every way
  bool worldSpace = false;  // false: particles move with the object
  bool fadeOut = true;      // alpha falls to 0 over each particle's life
  int maxParticles = 1000;

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Appends the live particles in world space.
  void CollectParticles(std::vector<LiveParticle>& out) const;

  // One step of `dt` seconds; ParticleSimulation calls it.
  void Simulate(float dt);
  bool needsSimulation() const { return emitting_ || playing_ || !particles_.empty(); }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Particle {
    Vec3 position;  // local or world, as `worldSpace` was when it was emitted
    float age;
    Vec3 velocity;
    float lifetime;
  };
  void Emit(int count);
  void Advance(float dt);
  void Finish();
  // Particles alive at once in the usual play: its bursts and its rate over one lifetime, twice
  // over for a play that starts before the last one has died out.
  int ExpectedParticles() const;

  std::vector<Particle> particles_;
  std::minstd_rand rng_;
  double clock_ = 0;  // emission time of this loop
  float rateCarry_ = 0;
  bool particlesInWorld_ = false;
  bool burstDue_ = false;
  bool emitting_ = false;
  bool playing_ = false;
  bool stopActionDue_ = false;
};

}  // namespace engine

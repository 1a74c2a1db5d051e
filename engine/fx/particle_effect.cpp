#include "engine/fx/particle_effect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"
#include "engine/fx/particle_simulation.hpp"

namespace engine {

namespace {
constexpr float kStandardGravity = 9.81f;
// Fixed steps add up with rounding; a loop that is due within this margin is due now.
constexpr double kClockSlack = 1e-6;
}  // namespace

void ParticleEffect::Play() {
  if (!isActiveAndEnabled()) return;  // an effect on an inactive object cannot run
  ParticleSimulation& sim = world().Service<ParticleSimulation>();
  // Stored positions and velocities are local or world as emitted, so particles from the other
  // space would be misread and are dropped.
  if (worldSpace != particlesInWorld_) particles_.clear();
  particlesInWorld_ = worldSpace;
  rng_.seed(sim.NextSeed());
  clock_ = 0;
  rateCarry_ = 0;
  burstDue_ = true;
  emitting_ = true;
  playing_ = true;
  stopActionDue_ = true;
  sim.RecordPlay(*this);
}

void ParticleEffect::Stop() {
  emitting_ = false;
  playing_ = false;
  burstDue_ = false;
}

// Effects on pooled objects (a customer's sparkle, a bill's burst) first play long after they
// were made, each at a different time: room made with the object keeps those first plays
// from reaching for the heap in the middle of a busy salon.
void ParticleEffect::OnCreate() { particles_.reserve(static_cast<size_t>(ExpectedParticles())); }

int ParticleEffect::ExpectedParticles() const {
  const double life = std::max(startLifetime, 0.0f);
  const double length = std::max(duration, 0.0f);
  const double loops = looping && length > 0.0 ? std::ceil(life / length) + 1.0 : 1.0;
  const double once =
      std::max(burstCount, 0) * loops + std::ceil(std::max(rateOverTime, 0.0f) * (life + length));
  return static_cast<int>(std::clamp(2.0 * once + 1.0, 0.0, static_cast<double>(std::max(maxParticles, 0))));
}

void ParticleEffect::OnEnable() {
  world().Service<ParticleSimulation>().Add(*this);
  if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
  world().Service<ParticleSimulation>().Remove(*this);
  particles_.clear();
  emitting_ = playing_ = burstDue_ = stopActionDue_ = false;
}

void ParticleEffect::Emit(int count) {
  // With 995 alive and a limit of 1000, a burst of 10 gives 5.
  count = std::min(count, maxParticles - static_cast<int>(particles_.size()));
  if (count <= 0) return;
  const Transform& t = transform();
  const Quat rotation = t.rotation();
  const Vec3 origin = particlesInWorld_ ? t.position() : Vec3(0.0f);
  // 180 degrees gives -1, so cosTheta below spans 1 to -1 and covers the whole sphere; 0 degrees
  // gives 1, straight up.
  const float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * kDeg2Rad);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < count; ++i) {
    // Uniform over the spherical cap around +Y.
    const float cosTheta = 1.0f - unit(rng_) * (1.0f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = unit(rng_) * 2.0f * kPi;
    Vec3 dir(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    if (particlesInWorld_) dir = rotation * dir;
    particles_.push_back({origin, 0.0f, dir * startSpeed, std::max(startLifetime, 0.0f)});
  }
}

void ParticleEffect::Advance(float dt) {
  Vec3 g(0.0f, -gravity * kStandardGravity, 0.0f);
  // Local particles are turned by the object's rotation when drawn; turning gravity the opposite
  // way first keeps its pull downward in the world.
  if (!particlesInWorld_) g = glm::inverse(transform().rotation()) * g;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle moves into this slot, so `i` stays put to give it its step too.
      p = particles_.back();  // order does not matter to the picture
      particles_.pop_back();
      continue;
    }
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    ++i;
  }
}

void ParticleEffect::Simulate(float dt) {
  // Old particles move first, so those emitted in this step start at age 0 at the emission point.
  Advance(dt);
  if (emitting_) {
    if (burstDue_) {
      burstDue_ = false;
      Emit(burstCount);
    }
    // Keeps the fraction between steps: at 32 per second and steps of 1/64 s, 0.5 builds up per
    // step and one particle leaves on every second step.
    rateCarry_ += std::max(rateOverTime, 0.0f) * dt;
    const int due = static_cast<int>(rateCarry_);
    rateCarry_ -= static_cast<float>(due);
    Emit(due);
    clock_ += dt;
    const double length = std::max(duration, 0.0f);
    if (clock_ + kClockSlack >= length) {
      if (looping && length > 0.0) {
        // A step longer than a whole loop drops the loops it skipped rather than bursting twice.
        clock_ -= length;
        if (clock_ < 0.0 || clock_ >= length) clock_ = 0.0;
        burstDue_ = true;
      } else {
        emitting_ = false;
      }
    }
  }
  if (!emitting_ && particles_.empty()) Finish();
}

void ParticleEffect::Finish() {
  playing_ = false;
  if (!stopActionDue_) return;
  // Cleared before the action, since deactivating the object leads back into OnDisable() from
  // here.
  stopActionDue_ = false;
  switch (stopAction) {
    case ParticleStopAction::None:
      break;
    case ParticleStopAction::Deactivate:
      gameObject().SetActive(false);
      break;
    case ParticleStopAction::Destroy:
      world().Destroy(gameObject());
      break;
  }
}

void ParticleEffect::CollectParticles(std::vector<LiveParticle>& out) const {
  if (particles_.empty()) return;
  const Transform& t = transform();
  const Vec3 origin = t.position();
  const Quat rotation = t.rotation();
  for (const Particle& p : particles_) {
    LiveParticle lp;
    lp.position = particlesInWorld_ ? p.position : origin + rotation * p.position;
    lp.size = startSize;
    lp.color = startColor;
    if (fadeOut && p.lifetime > 0.0f) lp.color.a *= 1.0f - p.age / p.lifetime;
    out.push_back(lp);
  }
}

}  // namespace engine

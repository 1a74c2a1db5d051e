/*
 * Drives the effects' simulation and keeps their play log. Effects register themselves by handle;
 * Step, Remove and CollectParticles work through that one list, and `stepping_` tells Remove
 * whether it may compact the list at once or must leave that to Step.
 */
#include "engine/fx/particle_simulation.hpp"

#include <algorithm>

namespace engine {

void ParticleSimulation::Step(float dt) {
  stepping_ = true;
  // Taken before the loop: an effect added by Simulate lies past `count`, and indexing survives
  // the vector growing under it.
  const size_t count = effects_.size();
  for (size_t i = 0; i < count; ++i) {
    ParticleEffect* e = effects_[i].Get();
    if (e && e->needsSimulation()) e->Simulate(dt);
  }
  stepping_ = false;
  if (hasBlanks_) {
    std::erase_if(effects_, [](const Ref<ParticleEffect>& r) { return !r; });
    hasBlanks_ = false;
  }
}

void ParticleSimulation::Remove(ParticleEffect& effect) {
  for (auto& r : effects_)
    if (r.Get() == &effect) {
      r = nullptr;
      hasBlanks_ = true;
      break;
    }
  if (!stepping_ && hasBlanks_) {
    std::erase_if(effects_, [](const Ref<ParticleEffect>& r) { return !r; });
    hasBlanks_ = false;
  }
}

void ParticleSimulation::CollectParticles(std::vector<LiveParticle>& out) const {
  for (const auto& r : effects_)
    if (const ParticleEffect* e = r.Get()) e->CollectParticles(out);
}

int ParticleSimulation::effectCount() const {
  return static_cast<int>(
      std::count_if(effects_.begin(), effects_.end(), [](const auto& r) { return bool(r); }));
}

void ParticleSimulation::RecordPlay(const ParticleEffect& effect) {
  if (!recording) return;
  const std::string& name = effect.gameObject().name;
  auto it = playCounts_.find(name);
  if (it == playCounts_.end()) it = playCounts_.emplace(name, 0).first;
  ++it->second;
  if (plays_.capacity() < kPlayLog) plays_.reserve(kPlayLog);
  if (plays_.size() == kPlayLog) plays_.erase(plays_.begin());
  // The view reads the map's key, which stays put through a rehash, not the object's own name,
  // which may change or die first.
  plays_.push_back({it->first, world().time.frameCount});
}

int ParticleSimulation::PlayCount(const std::string& objectName) const {
  auto it = playCounts_.find(objectName);
  return it == playCounts_.end() ? 0 : it->second;
}

}  // namespace engine

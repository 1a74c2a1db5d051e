#pragma once
// The Animator component: an animator controller (assets/animators/<name>.json) playing on an
// object. Its events call the named operation on every component of the object that registers
// it. Controllers are loaded once per process and shared.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator_state.hpp"
#include "engine/core/world.hpp"

namespace engine {

class Animator : public Component {
 public:
  std::string controller;  // designer-set controller name

  // Swaps the controller; the new one starts in its entry state. False when it cannot be loaded.
  bool SetController(const std::string& name);
  const std::string& controllerName() const { return loadedName_; }

  void SetFloat(const std::string& name, float v) { state_.SetFloat(name, v); }
  void SetBool(const std::string& name, bool v) { state_.SetBool(name, v); }
  void SetInteger(const std::string& name, int v) { state_.SetInt(name, v); }
  void SetTrigger(const std::string& name) { state_.SetTrigger(name); }
  void ResetTrigger(const std::string& name) { state_.ResetTrigger(name); }
  float GetFloat(const std::string& name) const { return state_.GetFloat(name); }
  const AnimatorState& state() const { return state_; }
  std::string_view pose() const { return state_.pose(); }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // One step of the animation phase.
  void Advance(float dt);

 private:
  AnimatorState state_;
  std::shared_ptr<const AnimatorController> loaded_;
  std::string loadedName_;
  bool wasEnabled_ = false;
  std::vector<AnimEventFire> events_;
};

// Advances every enabled animator in the animation phase.
class AnimationSystem : public WorldService {
 public:
  explicit AnimationSystem(World& world) : WorldService(world) {}
  uint32_t Phases() const override { return PhaseBit(FramePhase::Animation); }
  // Poses first, so emitters on animated objects start this frame's particles where they are.
  int Order() const override { return -10; }
  void OnPhase(FramePhase) override;
  void Add(Animator* a);
  void Remove(Animator* a);

 private:
  std::vector<Animator*> animators_;
};

// Loads (once) a controller by name; the error names the file and the problem.
std::shared_ptr<const AnimatorController> LoadAnimatorController(const std::string& name, std::string* error);

void RegisterAnimTypes();

}  // namespace engine

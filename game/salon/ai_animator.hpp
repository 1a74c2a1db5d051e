#pragma once
// Feeds a customer's walk animation: "speed" = agent speed / maxAnimSpeed, unclamped, so a
// customer running to catch up with its line plays the walk faster than 1.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Animator;
class NavMeshAgent;
}  // namespace engine

namespace game {

class AiAnimator : public engine::Component {
 public:
  engine::Ref<engine::Animator> anim;
  float maxAnimSpeed = 4.0f;
  engine::Ref<engine::NavMeshAgent> agent;

  engine::Animator* GetAnimator() const { return anim.Get(); }

  void OnStart() override;
  void OnUpdate() override;
};

// Registers AiAnimator with the engine; register_salon_types.cpp calls it.
void RegisterAiAnimatorType();

}  // namespace game

#pragma once
// The carried stack leans as its carrier speeds up, brakes and turns, and springs back upright:
// the higher an item sits, the further it lags. Only the picture leans (the stack's DrawOffset
// bend, added at creation when missing); the slots, the items' transforms and their colliders
// stay where the game put them.
//
// Guarantees. A stack that has stood still long enough is drawn upright (the lean settles to
// exactly 0). A jump of the carrier (a warp, getting out of the car) pushes nothing. The lean at
// `height` never passes `maxLean`.
// Algorithm. Each late tick reads the stack's world velocity and acceleration from its position,
// and drives a damped spring with the acceleration turned backwards (a push forwards leans the
// top back); the spring's value is the bend's lean at `height`.
#include "engine/anim/spring.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {
class DrawOffset;
}

namespace game {

class StackSway : public engine::Component {
 public:
  float stiffness = 60.0f;  // 1/s^2: how hard the stack pulls itself upright
  float damping = 8.0f;     // 1/s: a little below critical, so it overshoots once
  // How much of the carrier's acceleration pushes the stack: 1 leans it as a real spring would
  // (a steady push a leans it a / stiffness).
  float response = 1.0f;
  float maxLean = 0.35f;  // metres, at `height`
  float height = 1.6f;    // metres above the stack's origin where the lean is measured
  // Carrier moves longer than this in one frame are jumps, not motion.
  static constexpr float kJump = 1.5f;
  // Accelerations beyond this (m/s^2) are a stop against a wall or a frame hiccup, not a push.
  static constexpr float kMaxAcceleration = 60.0f;
  // Below these the spring is put to rest exactly.
  static constexpr float kRest = 1e-4f;

  engine::Vec3 lean() const { return spring_.value; }

  void OnCreate() override;
  void OnEnable() override;
  void OnLateUpdate() override;

 private:
  void Restart();
  engine::Ref<engine::DrawOffset> offset_;
  engine::Spring3 spring_;
  engine::Vec3 lastPosition_{0.0f};
  engine::Vec3 lastVelocity_{0.0f};
  int seen_ = 0;  // frames of position known since the last restart (2 give an acceleration)
};

void RegisterStackSwayType();

}  // namespace game

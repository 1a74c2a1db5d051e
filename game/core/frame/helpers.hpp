#pragma once
// Small static helpers the whole game reaches for: the main camera, screen positions of world
// points, random offsets and a transform that chases another.
//
// Guarantees. `mainCamera()` caches the scene's main camera in a checked handle, so after the
// camera is destroyed (a scene load) the next call looks it up again. `RandomVector(r)` draws x,
// then y, then z uniformly from [-r, r]; the generator is seeded once, so a run repeats exactly.
// `FollowTarget` runs as a routine hosted by the follower object's first component and ends
// with it; it never touches the follower's rotation.
// Assumptions. One live world (World::Current()); camera-based calls need a main camera and
// return zero vectors without one, except GetWorldPositionOfCanvasElement, which then reads the
// element as drawn straight onto the screen and gives its own x and y.
#include <cstdint>

#include "engine/camera/camera.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "engine/routine/routine.hpp"

namespace engine {
class Joystick;
}

namespace game {

struct Helpers {
  Helpers() = delete;

  // The main camera, looked up again once the cached one is gone; null when the scene has none.
  static engine::Camera* mainCamera();
  // Pixel position of `worldPos` on the main camera's screen (depth dropped).
  static engine::Vec2 WorldToScreenPosition(engine::Vec3 worldPos);
  // The joystick's deflection laid on the ground as the main camera sees it: its vertical axis
  // along the camera's forward, its horizontal along the camera's right, both flattened to unit
  // length. Zero without a joystick or a main camera.
  static engine::Vec3 JoystickGroundDirection(const engine::Joystick* joystick);
  // Three independent draws from [-range, range] (x, y, z in that order).
  static engine::Vec3 RandomVector(float range);
  // Moves `follower` towards `target` at `speed` units per second, one step per frame, until the
  // target is gone, the host component stops, or (with `stopWhenReach`) it is within 0.5 units.
  static void FollowTarget(engine::Transform& follower, engine::Transform& target, float speed,
                           bool stopWhenReach);
  // The element's world x and y, read as a screen point and brought back onto the plane of the
  // element's rectangle through the main camera.
  static engine::Vec2 GetWorldPositionOfCanvasElement(engine::Transform& element);
  // Destroys the object of every direct child of `t` (deferred, like every destroy).
  static void DeleteChildren(engine::Transform& t);
  // Where a ray from the main camera through the pointer hits `surfaceLayer` within 100 units;
  // the zero vector when it hits nothing.
  static engine::Vec3 GetMousePositionOnSurface(uint32_t surfaceLayer);

  // Reseeds RandomVector's generator (tests that want a particular sequence).
  static void SeedRandom(uint32_t seed);

  static inline engine::Ref<engine::Camera> camera;

  // The follow routine itself; FollowTarget starts it on the follower's first component.
  static engine::Routine FollowRoutine(engine::Ref<engine::GameObject> follower,
                                       engine::Ref<engine::GameObject> target, float speed,
                                       bool stopWhenReach);
  static constexpr float kReachDistance = 0.5f;
  static constexpr float kSurfaceRayLength = 100.0f;
};

}  // namespace game

#pragma once
// The lens the world is seen through: a pose (its object's transform), a vertical field of view
// and clip planes, plus the conversions between world points and screen pixels.
//
// Screen convention: pixels from the TOP-left corner, x to the right, y downwards, the same as
// window, pointer and UI coordinates. The screen size is the one the camera system was told
// (CameraSystem::SetScreenSize). A screen point's z is the depth: the distance in front of the
// camera along its forward axis (negative behind it, where x and y mean nothing).
//
// The main camera is the enabled Camera on an active object tagged "MainCamera"; virtual cameras
// move it (engine/camera/camera_system.hpp).
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;

  static constexpr const char* kMainTag = "MainCamera";
  // The main camera of `world` (or of the current world), null when there is none.
  static Camera* Main(World& world);
  static Camera* Main();

  Vec2 screenSize() const;
  float aspect() const;
  // World to eye space (+Z forward, left-handed), ignoring the transform's scale.
  Mat4 viewMatrix() const;
  // Eye to OpenGL clip space (depth -1..1).
  Mat4 projectionMatrix() const;

  Vec3 WorldToScreenPoint(Vec3 world) const;
  // A pixel and a depth back to the world point (the inverse of WorldToScreenPoint).
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // From the near plane through the pixel, for pointer picking.
  Ray ScreenPointToRay(Vec2 pixel) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine

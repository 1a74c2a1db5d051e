#pragma once
// Where the picture is taken from: a camera pose and lens, and the conversions between world
// points and screen pixels that UI labels, pointer rays and tests need.
//
// Conventions: world Y up, +Z forward, +X right (left-handed). The camera looks along its local
// +Z with local +Y up; the field of view is vertical, in degrees. Screen pixels have their origin
// at the top-left corner with y growing downwards, like window and UI coordinates.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct CameraRay {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

struct CameraView {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // maps local +Z to the view direction
  float fieldOfView = 60.0f;                   // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;

  // A camera at `eye` looking at `target` (up stays as close to world +Y as possible).
  static CameraView LookingAt(glm::vec3 eye, glm::vec3 target, float fieldOfView = 60.0f);

  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;
  glm::mat4 View() const;
  // OpenGL clip space (depth -1..1) for a width / height aspect ratio.
  glm::mat4 Projection(float aspect) const;

  // x, y in pixels (origin top-left) and z = distance in front of the camera along forward();
  // z <= 0 means the point is behind the camera and x, y are not meaningful.
  glm::vec3 WorldToScreen(glm::vec3 world, int width, int height) const;
  // The inverse: a pixel and a distance in front of the camera back to a world point.
  glm::vec3 ScreenToWorld(glm::vec3 screen, int width, int height) const;
  // The ray from the camera through a pixel (for pointer picking).
  CameraRay ScreenPointToRay(glm::vec2 pixel, int width, int height) const;
};

}  // namespace engine

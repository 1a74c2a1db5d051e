/*
 * Turns a camera's pose and lens into matrices and maps points between world and screen.
 * WorldToScreen goes through View and Projection, while ScreenToWorld follows the ray from
 * ScreenPointToRay, which rebuilds the same perspective from the field of view. Both count pixels
 * from the top left and depth along forward(), so one's result can feed the other.
 */
#include "engine/render/camera_view.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
// Sizes below 1 count as 1, so a zero height never divides.
float Aspect(int width, int height) {
  return static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
}
}  // namespace

CameraView CameraView::LookingAt(glm::vec3 eye, glm::vec3 target, float fieldOfView) {
  CameraView view;
  view.position = eye;
  view.fieldOfView = fieldOfView;
  glm::vec3 forward = target - eye;
  // Points closer than about 1e-6 give no direction to normalize, so the rotation stays at its
  // default.
  if (glm::dot(forward, forward) < 1e-12f) return view;
  forward = glm::normalize(forward);
  glm::vec3 up(0.0f, 1.0f, 0.0f);
  // Looking almost straight up or down, the cross product with Y would nearly vanish, so Z stands
  // in.
  if (std::abs(glm::dot(forward, up)) > 0.9999f) up = glm::vec3(0.0f, 0.0f, 1.0f);
  // Columns are the camera's local axes in world space; in a left-handed frame right = up x forward.
  glm::vec3 right = glm::normalize(glm::cross(up, forward));
  glm::vec3 trueUp = glm::cross(forward, right);
  view.rotation = glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, forward)));
  return view;
}

glm::vec3 CameraView::forward() const { return rotation * glm::vec3(0.0f, 0.0f, 1.0f); }
glm::vec3 CameraView::right() const { return rotation * glm::vec3(1.0f, 0.0f, 0.0f); }
glm::vec3 CameraView::up() const { return rotation * glm::vec3(0.0f, 1.0f, 0.0f); }

glm::mat4 CameraView::View() const {
  // The inverse of the camera's rigid pose: transpose the rotation, undo the translation.
  glm::mat4 view = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
  return glm::translate(view, -position);
}

glm::mat4 CameraView::Projection(float aspect) const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

glm::vec3 CameraView::WorldToScreen(glm::vec3 world, int width, int height) const {
  glm::vec4 eye = View() * glm::vec4(world, 1.0f);
  glm::vec4 clip = Projection(Aspect(width, height)) * eye;
  // w equals the depth here, so a point in the camera's own plane has no screen position. One
  // behind it still gets mirrored x and y; its negative z tells.
  if (std::abs(clip.w) < 1e-12f) return {0.0f, 0.0f, eye.z};
  glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width),
          (0.5f - ndc.y * 0.5f) * static_cast<float>(height), eye.z};
}

CameraRay CameraView::ScreenPointToRay(glm::vec2 pixel, int width, int height) const {
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const float ndcX = pixel.x / static_cast<float>(std::max(width, 1)) * 2.0f - 1.0f;
  const float ndcY = 1.0f - pixel.y / static_cast<float>(std::max(height, 1)) * 2.0f;
  // At 90 degrees tanHalf is 1, so in a 200x100 view pixel (200, 50) gives local (2, 0, 1).
  glm::vec3 local(ndcX * tanHalf * Aspect(width, height), ndcY * tanHalf, 1.0f);
  return {position, glm::normalize(rotation * local)};
}

glm::vec3 CameraView::ScreenToWorld(glm::vec3 screen, int width, int height) const {
  CameraRay ray = ScreenPointToRay(glm::vec2(screen), width, height);
  // The ray is unit length; scale it so its component along forward() is the requested depth.
  float along = glm::dot(ray.direction, forward());
  return ray.origin + ray.direction * (screen.z / along);
}

}  // namespace engine

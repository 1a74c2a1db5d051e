/*
 * Converts between world points and pixels from the camera's pose and lens. World to screen goes
 * through the view and projection matrices; the way back scales the pixel by the lens's tangent
 * and the depth, with no matrix inverse. Both take the screen size from the world's CameraSystem,
 * where a camera is listed while enabled.
 */
#include "engine/camera/camera.hpp"

#include <cmath>

#include "engine/camera/camera_system.hpp"
#include "engine/core/world.hpp"

namespace engine {

Camera* Camera::Main(World& world) {
  CameraSystem* system = world.FindService<CameraSystem>();
  return system ? system->MainCamera() : nullptr;
}

Camera* Camera::Main() {
  World* world = World::Current();
  return world ? Main(*world) : nullptr;
}

Vec2 Camera::screenSize() const { return world().Service<CameraSystem>().screenSize(); }

float Camera::aspect() const {
  const Vec2 size = screenSize();
  return size.x / size.y;
}

Mat4 Camera::viewMatrix() const {
  // The inverse of the rigid pose: the transposed rotation after undoing the translation.
  const Mat4 view = glm::mat4_cast(glm::conjugate(transform().rotation()));
  return glm::translate(view, -transform().position());
}

Mat4 Camera::projectionMatrix() const {
  return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, aspect(), nearClip, farClip);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec2 size = screenSize();
  const Vec4 eye = viewMatrix() * Vec4(world, 1.0f);
  const Vec4 clip = projectionMatrix() * eye;
  // For this projection w equals the eye-space depth, so it vanishes in the plane through the
  // camera; the screen centre is returned instead of dividing by zero.
  if (std::abs(clip.w) < 1e-12f) return {size.x * 0.5f, size.y * 0.5f, eye.z};
  const Vec2 ndc = Vec2(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y, eye.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Vec2 size = screenSize();
  const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  const float ndcX = screen.x / size.x * 2.0f - 1.0f;
  const float ndcY = 1.0f - screen.y / size.y * 2.0f;
  // At 60 degrees and 1280 x 720, pixel (1280, 360) at depth 10 has ndcX 1 and an eye x of about
  // 10.26.
  const Vec3 eye(ndcX * tanHalf * aspect() * screen.z, ndcY * tanHalf * screen.z, screen.z);
  return transform().position() + transform().rotation() * eye;
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const {
  const Vec3 onNear = ScreenToWorldPoint(Vec3(pixel, nearClip));
  // One unit deeper on the same pixel, so the difference has a length to normalize.
  const Vec3 onFar = ScreenToWorldPoint(Vec3(pixel, nearClip + 1.0f));
  return {onNear, glm::normalize(onFar - onNear)};
}

void Camera::OnEnable() { world().Service<CameraSystem>().Add(*this); }
void Camera::OnDisable() { world().Service<CameraSystem>().Remove(*this); }

}  // namespace engine

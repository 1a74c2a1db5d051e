/*
 * Works out the pose a shot asks for, from its own transform or its follow and lookAt targets, and
 * keeps the shot listed with the CameraSystem while enabled.
 */
#include "engine/camera/virtual_camera.hpp"

#include <cmath>

#include "engine/camera/camera_system.hpp"
#include "engine/core/world.hpp"

namespace engine {

namespace {

// LookRotation with an up hint that is never parallel to the view direction.
Quat LookAlong(Vec3 direction, Quat own) {
  const Vec3 f = glm::normalize(direction);
  Vec3 up = Up();
  if (std::abs(glm::dot(f, up)) > 0.9999f) up = own * Up();
  // An unrotated transform's up is world up again; its forward is at right angles to that, so it
  // cannot be parallel too.
  if (std::abs(glm::dot(f, up)) > 0.9999f) up = own * Forward();
  return LookRotation(f, up);
}

}  // namespace

CameraPose VirtualCamera::pose() const {
  CameraPose pose;
  const Transform& own = transform();
  pose.position = follow ? follow->transform().position() + followOffset : own.position();
  pose.rotation = own.rotation();
  if (lookAt) {
    const Vec3 d = lookAt->transform().position() - pose.position;
    // A target within about 1e-6 units gives no usable direction, so our own rotation stays.
    if (glm::dot(d, d) > 1e-12f) pose.rotation = LookAlong(d, pose.rotation);
  }
  pose.fieldOfView = fieldOfView;
  return pose;
}

void VirtualCamera::OnEnable() { world().Service<CameraSystem>().Add(*this); }
void VirtualCamera::OnDisable() { world().Service<CameraSystem>().Remove(*this); }

}  // namespace engine

/*
 * Picks the live shot and drives the main camera's transform and field of view from it. Enabled
 * components sit in handle lists whose order settles ties, and Update compares the winner with the
 * last frame's to start a blend. The snapshot must come before the new pose is written, since the
 * main camera itself holds the blend's start.
 */
#include "engine/camera/camera_system.hpp"

#include <algorithm>

namespace engine {

namespace {

// The slope is zero at both ends: 0.25 gives 0.15625, 0.5 gives 0.5.
float EaseInOut(float t) { return t * t * (3.0f - 2.0f * t); }

CameraPose PoseOf(const Camera& camera) {
  return {camera.transform().position(), camera.transform().rotation(), camera.fieldOfView};
}

CameraPose Mix(const CameraPose& a, const CameraPose& b, float t) {
  return {a.position + (b.position - a.position) * t, glm::normalize(glm::slerp(a.rotation, b.rotation, t)),
          Lerp(a.fieldOfView, b.fieldOfView, t)};
}

}  // namespace

void CameraSystem::SetScreenSize(int width, int height) {
  // At least one pixel each way, so Camera::aspect() never divides by zero.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

Camera* CameraSystem::MainCamera() const {
  for (const Ref<Camera>& r : cameras_) {
    Camera* c = r.Get();
    if (c && c->isActiveAndEnabled() && c->gameObject().tag == Camera::kMainTag) return c;
  }
  return nullptr;
}

VirtualCamera* CameraSystem::ResolveLive() const {
  VirtualCamera* best = nullptr;
  for (const Ref<VirtualCamera>& r : virtualCameras_) {
    VirtualCamera* v = r.Get();
    if (!v || !v->isActiveAndEnabled()) continue;
    // Priorities 10, 20, 20 in list order pick the third.
    if (!best || v->priority >= best->priority) best = v;
  }
  return best;
}

float CameraSystem::blendProgress() const {
  if (!blending_ || blendSeconds <= 0.0f) return 1.0f;
  // Fixed steps rarely add up to the blend time exactly; the last step lands on the shot.
  const float t = blendElapsed_ / blendSeconds;
  return t > 1.0f - 1e-5f ? 1.0f : t;
}

Volume* CameraSystem::ActiveVolume() const {
  for (auto it = volumes_.rbegin(); it != volumes_.rend(); ++it)
    if (Volume* v = it->Get(); v && v->isActiveAndEnabled()) return v;
  return nullptr;
}

void CameraSystem::Update() {
  VirtualCamera* next = ResolveLive();
  Camera* main = MainCamera();
  if (next != live_.Get() || (next && !hadLive_)) {
    // A change between two shots blends; the first shot after none cuts.
    blending_ = next && hadLive_ && main && blendSeconds > 0.0f;
    blendElapsed_ = 0.0f;
    if (blending_) blendFrom_ = PoseOf(*main);
  }
  live_ = next;
  // live_ reads null once its camera is destroyed; this flag still says there was one, so the
  // replacement blends instead of cutting.
  hadLive_ = next != nullptr;
  if (!next) {
    blending_ = false;
    return;
  }
  // The live shot is already recorded, but a running blend's clock stands still until there is a
  // main camera.
  if (!main) return;
  CameraPose pose = next->pose();
  if (blending_) {
    blendElapsed_ += world().time.deltaTime;
    const float t = blendProgress();
    pose = Mix(blendFrom_, pose, EaseInOut(t));
    if (t >= 1.0f) blending_ = false;
  }
  main->transform().SetPosition(pose.position);
  main->transform().SetRotation(pose.rotation);
  main->fieldOfView = pose.fieldOfView;
}

}  // namespace engine

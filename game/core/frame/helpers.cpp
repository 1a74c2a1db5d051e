/*
 * Answers camera, pointer and random-offset questions and makes one transform chase another. The
 * camera-based calls go through mainCamera and its one cached handle, while the random draws share
 * one generator, so each draw shifts what the next caller gets. FollowTarget only starts a
 * routine, which then steps once per frame on its own.
 */
#include "game/core/frame/helpers.hpp"

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/ui/joystick.hpp"

namespace game {

namespace {
std::mt19937& Generator() {
  static std::mt19937 rng(20240611u);
  return rng;
}

// Uniform on the closed range [-range, range]: both ends can come out, so a burst reaches its full spread.
float Draw(float range) {
  // The generator's smallest value is 0, so u runs from 0 to 1 with both included. With range 2, u
  // = 0 gives -2, 0.5 gives 0 and 1 gives 2.
  const double u = static_cast<double>(Generator()()) / static_cast<double>(std::mt19937::max());
  return static_cast<float>(-static_cast<double>(range) + 2.0 * static_cast<double>(range) * u);
}

// Destruction is deferred, so an object already queued for it can still be reached and has to
// count as gone too.
bool Gone(const engine::GameObject* o) { return !o || o->isDestroyQueued(); }
}  // namespace

engine::Camera* Helpers::mainCamera() {
  if (!camera) camera = engine::Camera::Main();
  return camera.Get();
}

engine::Vec2 Helpers::WorldToScreenPosition(engine::Vec3 worldPos) {
  engine::Camera* cam = mainCamera();
  if (!cam) return engine::Vec2(0.0f);
  const engine::Vec3 p = cam->WorldToScreenPoint(worldPos);
  return {p.x, p.y};
}

engine::Vec3 Helpers::JoystickGroundDirection(const engine::Joystick* joystick) {
  engine::Camera* cam = mainCamera();
  if (!joystick || !cam) return engine::Vec3(0.0f);
  // The sum is not normalised, so a half-pushed stick gives a shorter vector than a full push.
  return engine::GroundDirection(cam->transform().forward()) * joystick->Vertical() +
         engine::GroundDirection(cam->transform().right()) * joystick->Horizontal();
}

engine::Vec3 Helpers::RandomVector(float range) {
  const float x = Draw(range);
  const float y = Draw(range);
  const float z = Draw(range);
  return {x, y, z};
}

void Helpers::SeedRandom(uint32_t seed) { Generator().seed(seed); }

void Helpers::FollowTarget(engine::Transform& follower, engine::Transform& target, float speed,
                           bool stopWhenReach) {
  // The routine lives as long as the follower's first component: it goes with the follower.
  engine::Component* host = follower.gameObject().GetComponent<engine::Component>();
  // A follower without a component has nothing to run the routine on and stays where it is.
  if (!host) return;
  host->StartRoutine(FollowRoutine(&follower.gameObject(), &target.gameObject(), speed, stopWhenReach));
}

engine::Routine Helpers::FollowRoutine(engine::Ref<engine::GameObject> follower,
                                       engine::Ref<engine::GameObject> target, float speed,
                                       bool stopWhenReach) {
  for (;;) {
    // Read from the handles again on each pass, because either object may have been destroyed
    // while the routine waited for the frame.
    engine::GameObject* t = target.Get();
    engine::GameObject* f = follower.Get();
    if (Gone(t) || Gone(f)) co_return;
    const engine::Vec3 to = t->transform().position();
    const engine::Vec3 from = f->transform().position();
    const float distance = glm::length(to - from);
    // Tested before the step, so a follower that starts within reach does not move at all.
    if (stopWhenReach && distance <= kReachDistance) co_return;
    const float step = speed * f->world().time.deltaTime;
    // Landing on the target avoids overshooting it, and also catches distance 0 with step 0 before
    // the division below. At distance 10, speed 5 and a frame of 0.1 s the step is 0.5, so the
    // follower covers 0.05 of the gap.
    if (distance <= step)
      f->transform().SetPosition(to);
    else
      f->transform().SetPosition(from + (to - from) * (step / distance));
    co_await engine::NextFrame{};
  }
}

engine::Vec2 Helpers::GetWorldPositionOfCanvasElement(engine::Transform& element) {
  const engine::Vec3 wp = element.position();
  engine::Camera* cam = mainCamera();
  if (!cam) return {wp.x, wp.y};
  const engine::Ray ray = cam->ScreenPointToRay({wp.x, wp.y});
  // The rectangle's plane: through the element, facing along its forward axis.
  const engine::Vec3 normal = element.forward();
  const float denom = glm::dot(normal, ray.direction);
  // The ray runs almost parallel to the plane, and dividing by so small a value would throw the
  // point far off.
  if (std::abs(denom) < 1e-6f) return engine::Vec2(0.0f);
  // Solves for the distance along the ray at which it meets the plane. A ray from z = 0 along +z,
  // with the element at z = 10 facing +z, gives 10 / 1 = 10.
  const float t = glm::dot(wp - ray.origin, normal) / denom;
  // A negative distance puts the plane behind the ray's start.
  if (t < 0.0f) return engine::Vec2(0.0f);
  const engine::Vec3 p = ray.GetPoint(t);
  return {p.x, p.y};
}

void Helpers::DeleteChildren(engine::Transform& t) {
  // Destroys are deferred, but copy anyway: the list is the transform's own.
  const std::vector<engine::Transform*> children = t.children();
  engine::World& world = t.gameObject().world();
  for (engine::Transform* child : children) world.Destroy(child->gameObject());
}

engine::Vec3 Helpers::GetMousePositionOnSurface(uint32_t surfaceLayer) {
  engine::Camera* cam = mainCamera();
  if (!cam) return engine::Vec3(0.0f);
  // A static helper has no world of its own, so the input and physics services come from the
  // camera's.
  engine::World& world = cam->world();
  const engine::Vec2 pointer = world.Service<engine::Input>().pointerPosition();
  const engine::Ray ray = cam->ScreenPointToRay(pointer);
  engine::RayHit hit;
  if (world.Service<engine::PhysicsSystem>().Raycast(ray.origin, ray.direction, kSurfaceRayLength,
                                                     surfaceLayer, &hit))
    return hit.point;
  return engine::Vec3(0.0f);
}

}  // namespace game

// Cameras: the main camera takes the pose of the live virtual camera, the active one of highest
// priority. Raising another's priority blends the view over to it in blendSeconds of game time.
//
// Run: build/release/examples/example_camera_blend
#include <cmath>

#include "engine/camera/camera.hpp"
#include "engine/camera/camera_system.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/core/world.hpp"
#include "examples/example.hpp"

int main() {
  engine::World world;
  world.Service<engine::CameraSystem>().blendSeconds = 1.0f;

  engine::GameObject& eye = world.CreateObject("Main Camera");
  eye.tag = engine::Camera::kMainTag;
  eye.AddComponent<engine::Camera>();

  engine::GameObject& wide = world.CreateObject("Wide");
  wide.transform().SetPosition({0, 10, -10});
  engine::VirtualCamera& wideShot = wide.AddComponent<engine::VirtualCamera>();
  wideShot.priority = 10;
  engine::GameObject& close = world.CreateObject("Close");
  close.transform().SetPosition({0, 2, -3});
  engine::VirtualCamera& closeShot = close.AddComponent<engine::VirtualCamera>();
  closeShot.priority = 5;

  world.Step();  // the first shot is a cut
  const bool cutToWide = eye.transform().position() == engine::Vec3(0, 10, -10);

  closeShot.priority = 20;
  world.Advance(0.5);
  engine::CameraSystem& cameras = world.Service<engine::CameraSystem>();
  const float midY = eye.transform().position().y;
  const bool blending = cameras.isBlending() && midY < 10.0f && midY > 2.0f;
  world.Advance(0.6);
  const engine::Vec3 end = eye.transform().position();

  return example::Report({
      {"the main camera is found by its tag",
       engine::Camera::Main(world) == eye.GetComponent<engine::Camera>()},
      {"the first live shot is a cut", cutToWide},
      {"a higher priority takes over, blending", blending && cameras.liveCamera() == &closeShot},
      {"the blend ends on the new shot",
       !cameras.isBlending() && glm::length(end - engine::Vec3(0, 2, -3)) < 1e-4f},
  });
}

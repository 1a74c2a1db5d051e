#pragma once
// Cameras: which shot is on screen and how the view moves from one shot to the next.
//
// Guarantees. Once per frame, in the camera phase (after movement, animation and late ticks, so
// shots see this frame's poses), the live virtual camera is chosen and the main camera is placed
// on its pose. The live one is the active (object active, component enabled) virtual camera of
// highest priority; between equal priorities the one activated last wins. When the live camera
// changes, the main camera blends from where it was to the new shot over `blendSeconds` of game
// time: eased in and out on position, spherically on rotation, linearly on field of view (all
// on the eased progress). The first shot after none is a cut. With no virtual camera active the
// main camera is left where it is.
//
// Assumptions. One world per system; cameras, virtual cameras and volumes tell the system when
// they are enabled and disabled (their own hooks do it). The screen size comes from the app loop
// (SetScreenSize); headless runs keep the default 1280 x 720.
//
// Algorithm. Every frame: scan the enabled virtual cameras (kept in activation order, so a `>=`
// comparison on priority makes the latest win ties). If the winner differs from last frame's,
// snapshot the main camera's current pose as the blend's start (a blend cut short by another
// change starts from wherever the view is, never jumps). Evaluate the live shot, mix it with the
// snapshot by the eased progress, and write the result to the main camera's transform and lens.
//
// Data. Three short lists of checked handles in enable order (cameras, virtual cameras, volumes),
// the live camera's handle and the blend's start pose and elapsed time.
#include <vector>

#include "engine/camera/camera.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/camera/volume.hpp"
#include "engine/core/world.hpp"

namespace engine {

class CameraSystem final : public WorldService {
 public:
  explicit CameraSystem(World& world) : WorldService(world) {}
  uint32_t Phases() const override { return PhaseBit(FramePhase::Cameras); }
  void OnPhase(FramePhase) override { Update(); }

  // Seconds a change of live camera takes; 0 cuts.
  float blendSeconds = 1.0f;

  void SetScreenSize(int width, int height);
  Vec2 screenSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }

  // The enabled camera enabled first among those on active objects tagged "MainCamera".
  Camera* MainCamera() const;
  // The live virtual camera as of the last camera phase.
  VirtualCamera* liveCamera() const { return live_.Get(); }
  // The one that would be live if the phase ran now.
  VirtualCamera* ResolveLive() const;
  bool isBlending() const { return blending_; }
  // Linear progress of the running blend, 0..1 (1 when not blending).
  float blendProgress() const;
  // The volume the renderer applies: the enabled one enabled last, or null.
  Volume* ActiveVolume() const;

  // One camera phase; the world calls it, tests may too.
  void Update();

  // From the components' enable and disable hooks.
  void Add(Camera& camera) { cameras_.emplace_back(&camera); }
  void Add(VirtualCamera& camera) { virtualCameras_.emplace_back(&camera); }
  void Add(Volume& volume) { volumes_.emplace_back(&volume); }
  void Remove(Camera& camera) { Erase(cameras_, &camera); }
  void Remove(VirtualCamera& camera) { Erase(virtualCameras_, &camera); }
  void Remove(Volume& volume) { Erase(volumes_, &volume); }

 private:
  template <class T>
  static void Erase(std::vector<Ref<T>>& list, T* item) {
    // Stale handles (destroyed without a disable, which the world never does) go as well.
    std::erase_if(list, [item](const Ref<T>& r) { return r.Get() == item || !r; });
  }

  std::vector<Ref<Camera>> cameras_;
  std::vector<Ref<VirtualCamera>> virtualCameras_;
  std::vector<Ref<Volume>> volumes_;
  Ref<VirtualCamera> live_;
  bool hadLive_ = false;  // last frame's resolution found a camera (it may be gone since)
  bool blending_ = false;
  float blendElapsed_ = 0.0f;
  CameraPose blendFrom_;
  int width_ = 1280;
  int height_ = 720;
};

}  // namespace engine

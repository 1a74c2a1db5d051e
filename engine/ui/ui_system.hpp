#pragma once
// UI: canvases, laid-out elements, images, labels, buttons, canvas groups and the on-screen
// joystick, and the service that routes the primary pointer to them.
//
// What it guarantees. In each frame's Input phase, right after Input has formed the frame's
// pointer state, the UI is laid out afresh and the pointer is routed: a press goes to the
// topmost element under it that catches the pointer (an Image or Text with `raycastTarget`, a
// Button, a Joystick; canvas groups with `blocksRaycasts` off let it through), and from there to
// the nearest Button or Joystick on that object or above it in its canvas. A joystick that takes
// the press raises `Joystick::OnClick` and follows the pointer until it is released. A button
// clicks when the release lands on the same button, it can still click, and no canvas group
// locks it. A press and release inside one frame is a tap: press first, then release.
//
// What it assumes. Input exists before this service in the Input phase (the constructor asks for
// it, so it does). World canvases are hit-tested only when a projection has been set (the camera
// side calls SetWorldToScreen). Game code reacts to clicks in the Input phase of the frame.
//
// The algorithm and the data. The pass of ui_pass.hpp lists hit targets in painting order; a
// hit test walks that list backwards. The service keeps checked handles to the pressed button
// and the dragged joystick across frames, never raw pointers.
//
//   auto& canvas = world.CreateObject("Hud").AddComponent<engine::Canvas>();
//   auto& go = world.CreateObject("Play", &canvas.transform());
//   go.AddComponent<engine::UiRect>().sizeDelta = {200, 80};
//   go.AddComponent<engine::Image>().sprite = "rounded";
//   go.AddComponent<engine::Button>().onClick.AddListener([] { ... });
#include <vector>

#include "engine/core/world.hpp"
#include "engine/ui/ui_pass.hpp"

namespace engine {

class Button;
class Canvas;
class Input;
class Joystick;

class UiSystem final : public WorldService {
 public:
  explicit UiSystem(World& world);
  uint32_t Phases() const override { return PhaseBit(FramePhase::Input); }
  // Routes the pointer Input has just formed for this frame.
  int Order() const override { return -10; }
  void OnPhase(FramePhase phase) override;
  void OnSceneUnloaded() override;

  void SetWorldToScreen(WorldToScreenFn fn) { worldToScreen_ = std::move(fn); }
  const WorldToScreenFn& worldToScreen() const { return worldToScreen_; }
  // Screen pixels per layout unit, times every screen canvas's own scale (1 by default): a
  // phone's browser has several pixels to a unit, and a small screen shrinks the layout.
  void SetScreenScale(float scale) { screenScale_ = scale > 0.0f ? scale : 1.0f; }
  float screenScale() const { return screenScale_; }

  // Canvases register while enabled; the pass draws them from this list.
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  const std::vector<Ref<Canvas>>& canvases() const { return canvases_; }

  // The handler a pointer at `screenPoint` would reach, from this frame's layout.
  Component* HandlerAt(Vec2 screenPoint) const;
  // Whether the pointer is over an element that catches it.
  bool IsPointerOverUi() const;
  Joystick* draggedJoystick() const { return dragged_.Get(); }
  const std::vector<UiHitTarget>& hitTargets() const { return hits_; }

 private:
  const UiHitTarget* HitTest(Vec2 p) const;
  const UiHitTarget* TargetOf(const GameObject& object) const;
  void Press(Vec2 p);
  void Release(Vec2 p);

  Input& input_;
  WorldToScreenFn worldToScreen_;
  float screenScale_ = 1.0f;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<UiHitTarget> hits_;
  Ref<Button> pressed_;
  Ref<Joystick> dragged_;
};

}  // namespace engine

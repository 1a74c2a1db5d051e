/*
 * Lays out the UI once per Input phase and turns the pointer's state into button clicks and
 * joystick drags. OnPhase rebuilds hits_ first, then handles press, drag and release in that order
 * against that one list. Press stores what it grabbed in pressed_ or dragged_, and Release reads
 * and clears both, so an interaction can span frames although hits_ is rebuilt in each.
 */
#include "engine/ui/ui_system.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/joystick.hpp"

namespace engine {

UiSystem::UiSystem(World& world) : WorldService(world), input_(world.Service<Input>()) {}

void UiSystem::AddCanvas(Canvas& canvas) {
  for (const Ref<Canvas>& c : canvases_)
    if (c.Get() == &canvas) return;
  canvases_.emplace_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  // Handles whose canvas no longer exists are swept out along with the one asked for.
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                 [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; }),
                  canvases_.end());
}

void UiSystem::OnSceneUnloaded() {
  if (Joystick* j = dragged_.Get()) j->Release();
  if (Button* b = pressed_.Get()) b->pressed_ = false;
  dragged_ = nullptr;
  pressed_ = nullptr;
  // The targets point at objects of the unloaded scene, so until the next pass a hit test must
  // find nothing.
  hits_.clear();
}

const UiHitTarget* UiSystem::HitTest(Vec2 p) const {
  // The test comes before the decrement: three targets are visited as 2, 1, 0, and an empty list
  // never wraps the unsigned index.
  for (size_t i = hits_.size(); i-- > 0;)
    if (hits_[i].catchesPointer && hits_[i].box.Contains(p)) return &hits_[i];
  return nullptr;
}

const UiHitTarget* UiSystem::TargetOf(const GameObject& object) const {
  for (const UiHitTarget& h : hits_)
    if (h.object == &object) return &h;
  return nullptr;
}

Component* UiSystem::HandlerAt(Vec2 screenPoint) const {
  const UiHitTarget* hit = HitTest(screenPoint);
  if (!hit) return nullptr;
  // Bubble up to the first live button or joystick, not past the canvas.
  for (const Transform* t = &hit->object->transform(); t; t = t->parent()) {
    const GameObject& go = t->gameObject();
    // A disabled handler is passed over and the climb goes on; on an object with both, the
    // joystick wins.
    if (Joystick* j = go.GetComponent<Joystick>(); j && j->isActiveAndEnabled()) return j;
    if (Button* b = go.GetComponent<Button>(); b && b->isActiveAndEnabled()) return b;
    // Checked last, so a handler on the canvas object itself still counts.
    if (go.GetComponent<Canvas>()) break;
  }
  return nullptr;
}

bool UiSystem::IsPointerOverUi() const { return HitTest(input_.pointerPosition()) != nullptr; }

void UiSystem::OnPhase(FramePhase phase) {
  if (phase != FramePhase::Input) return;
  hits_.clear();
  RunUiPass(world(), input_.screenSize(), worldToScreen_, nullptr, &hits_);
  const Vec2 p = input_.pointerPosition();
  if (input_.pointerPressed()) Press(p);
  // The release frame drags too, so the joystick gets the final position before EndDrag.
  if (Joystick* j = dragged_.Get()) {
    if (!j->isActiveAndEnabled() || !j->dragging())
      dragged_ = nullptr;  // deactivated or released by code since
    else if (input_.pointerHeld() || input_.pointerReleased())
      j->Drag(p);
  }
  if (input_.pointerReleased()) Release(p);
}

void UiSystem::Press(Vec2 p) {
  Component* handler = HandlerAt(p);
  if (auto* j = dynamic_cast<Joystick*>(handler)) {
    dragged_ = j;
    j->BeginDrag(p);
  } else if (auto* b = dynamic_cast<Button*>(handler)) {
    const UiHitTarget* t = TargetOf(b->gameObject());
    if (b->canClick() && (!t || t->interactable)) {
      pressed_ = b;
      b->pressed_ = true;
    }
  }
}

void UiSystem::Release(Vec2 p) {
  if (Joystick* j = dragged_.Get()) j->EndDrag();
  dragged_ = nullptr;
  Button* b = pressed_.Get();
  // Cleared before Click runs, so listeners already see no button held.
  pressed_ = nullptr;
  if (!b) return;
  b->pressed_ = false;
  const UiHitTarget* t = TargetOf(b->gameObject());
  // The handler is looked up afresh: sliding off the button cancels the click, sliding back on
  // restores it.
  if (HandlerAt(p) == b && (!t || t->interactable)) b->Click();
}

}  // namespace engine

#pragma once
// The ring shown over an item while a delayed stacker waits to take it.
//
// Guarantees. StartCooldown shows the ring (fading in over about 0.13 s), empties it and fills
// it at 1 / coolDown per second of game time, keeping it over the target's screen position every
// frame; on the first step after the fill reached 1 it empties, fades out and calls the
// completion, about coolDown seconds plus one frame after the start. Stop cancels the fill
// without calling back, empties and fades out. A faded-out ring deactivates its object.
// Assumptions. A ring serves one target at a time: callers start it when it is idle; starting it
// while a fill still runs (its item vanished) drops that fill without calling it back. The
// ring sits in a screen-space canvas whose world positions are screen pixels; its start hook
// moves it under UiManager's objectsParent (keeping its world position) with no rotation.
#include <functional>

#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"

namespace engine {
class CanvasGroup;
class Image;
class UiRect;
}  // namespace engine

namespace game {

class Cooldown : public engine::Component {
 public:
  float coolDown = 1.5f;
  engine::Ref<engine::Image> filler;
  engine::Ref<engine::UiRect> rectTransform;  // the ring's rect; kept for the designer only
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::RoutineHandle cooldownCoroutine;
  engine::RoutineHandle fadeCoroutine;

  void OnStart() override;
  void StartCooldown(engine::Transform& targetTransform, std::function<void()> onCompleteAction);
  void Stop();

  // Alpha per second of the fades.
  static constexpr float kFadeSpeed = 7.5f;

 private:
  engine::Routine FillRoutine(engine::Ref<engine::GameObject> target, std::function<void()> onCompleteAction);
  engine::Routine FadeRoutine(bool hide);
  void Hide();
  float FillAmount() const;
  void SetFillAmount(float value);
};

// Registers Cooldown with the engine; register_carry_types.cpp calls it.
void RegisterCooldownType();

}  // namespace game

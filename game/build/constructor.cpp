/*
 * Switches a structure's children on, either one by one with a drop or all at once. Build starts
 * one routine for the children and, when there is a camera to show, a second that runs on its own
 * time, so neither waits for the other.
 */
#include "game/build/constructor.hpp"

#include <vector>

#include "engine/camera/virtual_camera.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/core/game_object.hpp"
#include "engine/tween/tween.hpp"

namespace game {

void Constructor::Build() {
  StartRoutine(BuildRoutine());
  if (showCamera && showTime > 0.0f) {
    // One showing at a time: a second build keeps the camera up for its own full time.
    StopRoutine(showRoutine_);
    showRoutine_ = StartRoutine(ShowRoutine());
  }
}

engine::Routine Constructor::ShowRoutine() {
  if (engine::VirtualCamera* cam = showCamera.Get()) cam->gameObject().SetActive(true);
  co_await engine::WaitForSeconds{showTime};
  if (engine::VirtualCamera* cam = showCamera.Get()) cam->gameObject().SetActive(false);
}

void Constructor::Show() {
  for (engine::Transform* child : transform().children()) child->gameObject().SetActive(true);
}

engine::Routine Constructor::BuildRoutine() {
  const double wait = stats.buildInterval;
  // The children as they stand now: one that is re-parented or destroyed mid-build is skipped.
  std::vector<engine::Ref<engine::GameObject>> children;
  // Refs rather than raw pointers, because the loop below spans many frames; a child added after
  // this point is not part of the build.
  for (engine::Transform* child : transform().children()) children.emplace_back(&child->gameObject());
  for (auto& ref : children) {
    engine::GameObject* child = ref.Get();
    // A skipped child costs no interval: the loop goes straight on to the next one.
    if (!child || child->transform().parent() != &transform()) continue;
    child->SetActive(true);
    engine::Transform& t = child->transform();
    const engine::Vec3 target = t.position();
    // Lifted before the tween starts, so the child falls from above: with its place at y 0 and a
    // maxHeight of 3 it starts at y 3 and ends at 0.
    t.SetPosition(target + engine::Vec3(0.0f, stats.maxHeight, 0.0f));
    engine::Tweens::Move(t, target, stats.tweenDuration);
    co_await engine::WaitForSeconds{wait};
  }
}

void RegisterConstructorTypes() {
  using CS = Constructor::Stats;
  engine::RegisterRecord<CS>("Constructor.Stats")
      .Field("tweenDuration", &CS::tweenDuration)
      .Field("buildInterval", &CS::buildInterval)
      .Field("maxHeight", &CS::maxHeight);
  engine::RegisterComponent<Constructor>("Constructor")
      .Field("stats", &Constructor::stats)
      .Field("showCamera", &Constructor::showCamera)
      .Field("showTime", &Constructor::showTime)
      .Op("Build", &Constructor::Build)
      .Op("Show", &Constructor::Show)
      .Op("UnBuild", &Constructor::UnBuild);
}

}  // namespace game

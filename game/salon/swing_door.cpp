/*
 * Keeps a packed list of the bodies in the doorway and turns it into one open flag and two leaf
 * rotations. A body's enter event opens the door at once, while an exit event only shortens the
 * list. Closing is left to OnUpdate, which prunes the list and closes once it has stayed empty for
 * closeDelay.
 */
#include "game/salon/swing_door.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/tween.hpp"

namespace game {

namespace {

bool Present(const engine::Collider* c) { return c && c->enabled() && c->gameObject().activeInHierarchy(); }

}  // namespace

void SwingDoor::OnTriggerEnter(engine::Collider& other) {
  if (!other.IsBody()) return;
  for (int i = 0; i < count_; ++i)
    if (inside_[i].Get() == &other) return;
  if (count_ < kMaxInside) inside_[count_++] = &other;
  clearSince_ = -1.0;
  if (!open_) Open(other);
}

void SwingDoor::OnTriggerExit(engine::Collider& other) {
  for (int i = 0; i < count_; ++i)
    if (inside_[i].Get() == &other) {
      // The last entry fills the gap, so the used slots stay packed at the front: with three
      // entries, removing slot 0 moves slot 2 there and clears slot 2.
      inside_[i] = inside_[--count_];
      inside_[count_] = nullptr;
      return;
    }
}

void SwingDoor::Prune() {
  for (int i = 0; i < count_;) {
    if (Present(inside_[i].Get())) {
      ++i;
      continue;
    }
    // i stays put because the entry moved in has not been checked yet.
    inside_[i] = inside_[--count_];
    inside_[count_] = nullptr;
  }
}

void SwingDoor::OnUpdate() {
  Prune();
  if (count_ > 0 || !open_) {
    clearSince_ = -1.0;
    return;
  }
  const double now = world().time.time;
  // -1 means no countdown is running; the first clear frame stamps the time, so a closeDelay of 0
  // closes in that same update.
  if (clearSince_ < 0.0) clearSince_ = now;
  if (now - clearSince_ >= closeDelay) Close();
}

void SwingDoor::OnDisable() {
  // Shut while nobody sees it, so it shows again closed and with nobody remembered.
  for (int i = 0; i < count_; ++i) inside_[i] = nullptr;
  count_ = 0;
  if (open_) {
    open_ = false;
    Swing(leafA.Get(), 0.0f, 0.0f, false);
    Swing(leafB.Get(), 0.0f, 0.0f, false);
  }
}

void SwingDoor::Open(const engine::Collider& walker) {
  open_ = true;
  const engine::Vec3 toWalker = walker.transform().position() - transform().position();
  const engine::Vec3 right = transform().rotation() * engine::Vec3(1, 0, 0);
  // A walker at -X gives a negative dot and away = 1, so with openAngle 95 leafA goes to -95 and
  // leafB to 95; a dot of exactly 0 counts as +X.
  const float away = glm::dot(toWalker, right) < 0.0f ? 1.0f : -1.0f;
  Swing(leafA.Get(), -openAngle * away, openTime, true);
  Swing(leafB.Get(), openAngle * away, openTime, true);
}

void SwingDoor::Close() {
  open_ = false;
  clearSince_ = -1.0;
  Swing(leafA.Get(), 0.0f, closeTime, false);
  Swing(leafB.Get(), 0.0f, closeTime, false);
}

void SwingDoor::Swing(engine::GameObject* leaf, float angle, float seconds, bool opening) {
  if (!leaf) return;
  engine::Transform& t = leaf->transform();
  // A door reopened in mid-close would otherwise have two tweens turning the same leaf.
  engine::Tweens::KillTweensOf(t);
  if (seconds <= 0.0f) {
    t.SetLocalEulerAngles({0.0f, angle, 0.0f});
    return;
  }
  engine::Tweens::LocalRotate(t, {0.0f, angle, 0.0f}, seconds, engine::RotateMode::Fast)
      .SetEase(opening ? engine::Ease::OutBack : engine::Ease::OutElastic);
}

void RegisterSwingDoorType() {
  engine::RegisterComponent<SwingDoor>("SwingDoor")
      .Field("leafA", &SwingDoor::leafA)
      .Field("leafB", &SwingDoor::leafB)
      .Field("openAngle", &SwingDoor::openAngle)
      .Field("openTime", &SwingDoor::openTime)
      .Min(0.0)
      .Field("closeTime", &SwingDoor::closeTime)
      .Min(0.0)
      .Field("closeDelay", &SwingDoor::closeDelay)
      .Min(0.0);
}

}  // namespace game

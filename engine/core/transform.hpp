#pragma once
// Local pose relative to the parent, world pose derived on demand. A transform lives inside its
// GameObject and is never held on its own; hold the object (Ref<GameObject>) instead.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    ++changeCount_;
  }
  void SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    ++changeCount_;
  }
  void SetLocalEulerAngles(Vec3 e) {
    localRotation_ = EulerToQuat(e);
    ++changeCount_;
  }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    ++changeCount_;
  }
  // Goes up with every setter call and reparenting (whether or not the value differs), so a
  // system that mirrors world poses can skip a transform whose count, and whose ancestors'
  // counts, are what they were at its last look. It wraps only after four billion changes.
  uint32_t changeCount() const { return changeCount_; }

  // Inline for roots, which most moving things are: systems read and write them every frame
  // (SetPosition below too).
  Vec3 position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
  Quat rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }
  Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    ++changeCount_;
  }
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 e) { SetRotation(EulerToQuat(e)); }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  Mat4 localToWorld() const;
  Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  void LookAt(Vec3 worldPoint, Vec3 up = Up());
  void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }

  Transform* parent() const { return parent_; }
  // Keeps the world pose when `worldPositionStays`, like a designer dragging in a hierarchy.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform& GetChild(int i) const { return *children_[i]; }
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  bool IsChildOf(const Transform& ancestor) const;
  Transform* Find(const std::string& relativePath) const;

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  uint32_t changeCount_ = 0;
};

}  // namespace engine
